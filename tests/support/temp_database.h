#pragma once
// Temporary Firebird database for tests: filled in with the database layer.
