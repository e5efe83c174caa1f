#pragma once
// Loopback HTTP server for tests: filled in with the HTTP layer.
