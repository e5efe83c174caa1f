#pragma once
// The end of the in-process database engine, for the program's main.

namespace ovl::db {

// Shuts the in-process engine down through its own call, waiting up to timeoutMs for
// its threads: the program's last step once every connection is closed, so that the
// engine does not shut itself down from an exit handler while the process ends. Does
// nothing when no database was opened. No database can be opened afterwards. False
// when the engine reported an error (it is logged).
bool shutdownEmbeddedEngine(unsigned timeoutMs = 5000);

} // namespace ovl::db
