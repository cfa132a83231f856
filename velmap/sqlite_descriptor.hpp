#pragma once
// An SQLite database whose one file is a descriptor that the program holds
// open already, such as the unnamed file of a replacement (see
// file_replacement.hpp): SQLite reads and writes it at its offsets through
// the system-call seam, and makes no other file. The database must keep its
// journal and its temporary data in memory or nowhere (journal_mode OFF or
// MEMORY, temp_store MEMORY): SQLite is refused any other file. Nothing locks
// the file and nothing syncs it, since nobody else reads it meanwhile and its
// owner syncs it once complete. The descriptor stays open when the database
// closes. One database at a time on each thread.
#include <sqlite3.h>

// Opens the database on `fd`, which must be open for reading and writing, as
// sqlite3_open_v2 opens a file: SQLITE_OK, or SQLite's code of the failure;
// `database` is to be closed either way.
int OpenDatabaseOnDescriptor(int fd, sqlite3** database);

// The system's error number of the first call on a database's descriptor
// that failed since this thread last opened one, which SQLite reports only
// as one of its own codes (SQLITE_IOERR, SQLITE_FULL); 0 when none failed.
int DescriptorFailure();
