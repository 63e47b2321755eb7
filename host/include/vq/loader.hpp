// Run-time loading of shared libraries and lookup of their symbols.
#pragma once

#include <map>
#include <string>

// Status codes written by kqLoadLibrary. The value passed in is ignored: the
// int is an output only, and callers are free to never read it.
enum kqLoadStatus : int {
    kqLoadOk = 0,
    kqLoadNotFound = 1,  // no file of that name where the search rule looks
    kqLoadFailed = 2,    // a file was there but the dynamic loader refused it, or the load was made to fail
    kqLoadBadName = 3,   // null or empty file name
};

// Loads a library and answers an opaque handle, or null on failure. When
// `status` is not null a kqLoadStatus is written to it.
//
// The handle is either the dlopen handle of a file on disk, or the address of
// a record of an in-process library (see vqhost::registerInProcessLibrary);
// the two kinds never collide. Handles stay valid for the rest of the process:
// the host never unloads a library, so a plug-in may keep symbols it found.
// Loading the same file again answers the same handle.
//
// Where the file is looked for:
// - A name containing '/' is opened as given (a relative one is relative to
//   the current directory, as with any path).
// - A bare name is looked for beside the file of the shared object that
//   called kqLoadLibrary (the executable, when the caller is linked into it),
//   then beside the vqhost library itself. The first of those folders that
//   holds a file of that name decides: if the dynamic loader refuses that
//   file, the load fails rather than picking up another copy. There is no
//   fallback to the system search, so neither the current directory nor
//   LD_LIBRARY_PATH can ever supply a library: a plug-in gets the sibling
//   that was installed with it, or nothing.
// The calling object is the one that holds the return address of the call, so
// a call compiled as a tail call (`return kqLoadLibrary(...)` in a wrapper) is
// seen as coming from the wrapper's own caller.
// Libraries are opened with RTLD_NOW | RTLD_LOCAL.
//
// An in-process library registered under exactly `fileName` is answered
// before anything is looked for on disk.
void* kqLoadLibrary(const char* fileName, int* status);

// Answers the address of `symbolName` in a library answered by kqLoadLibrary,
// or null when the library has no such symbol. A null or unknown handle, or a
// null name, also answers null.
void* kqFindSymbolInLibrary(void* library, const char* symbolName);

// Test surface of the loader. All of it is safe to call from any thread.
namespace vqhost {

// Makes every kqLoadLibrary of exactly `fileName` fail (status kqLoadFailed),
// whether the library is in-process or on disk; `fail` false lifts it.
void failLibraryLoad(const std::string& fileName, bool fail);
// Makes kqFindSymbolInLibrary of `symbol` answer null in every library.
void failSymbolLookup(const std::string& symbol, bool fail);
// Lifts every failure set with the two functions above.
void clearLoaderFaults();

// Number of kqLoadLibrary calls with exactly `fileName` since the last reset,
// whatever their outcome.
int libraryLoadAttempts(const std::string& fileName);
void resetLoaderCounters();

// Installs a library that exists only in this process: kqLoadLibrary(fileName)
// answers its handle without touching the disk, and kqFindSymbolInLibrary
// answers from `symbols` (a symbol missing from the map is not found).
// Registering the same name again replaces the symbols and keeps the handle.
void registerInProcessLibrary(const std::string& fileName, std::map<std::string, void*> symbols);
// Withdraws an in-process library: loading the name goes to the disk again,
// and a handle answered before finds no symbols any more (it stays safe to use).
void unregisterInProcessLibrary(const std::string& fileName);

// Why the last failing kqLoadLibrary of the calling thread failed (the dynamic
// loader's message, or the loader's own); empty after a success.
std::string lastLoaderError();

}  // namespace vqhost
