#include "vq/loader.hpp"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct InProcessLibrary {
    bool registered = false;
    std::map<std::string, void*> symbols;
};

struct LoaderState {
    std::mutex mutex;
    std::set<std::string> failingLoads;
    std::set<std::string> failingSymbols;
    std::map<std::string, int> attempts;
    // Records are never freed, so a handle answered once stays safe to pass
    // back even after its library was withdrawn.
    std::map<std::string, std::unique_ptr<InProcessLibrary>> inProcess;
    std::set<const void*> inProcessHandles;
    std::set<const void*> diskHandles;
};

// Never destroyed: plug-ins may load or look up symbols from their own static
// destructors, which can run after this file's.
LoaderState& state() {
    static auto* s = new LoaderState();
    return *s;
}

thread_local std::string lastError;

// Lives in this library: its address is how the loader finds its own file.
void hostAnchor() {}

// The file of the object that holds `address`; empty when there is none.
std::string objectFileOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    if (map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
        return map->l_name;
    }
    // The executable has no name of its own in the link map, and dladdr
    // answers argv[0] for it, which need not be a path at all.
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The folder part of `file`, including the final '/'; empty when `file` has
// no folder part, so that a bare name can never turn into the current directory.
std::string folderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void* finish(int* status, int code, void* handle, std::string error) {
    if (status != nullptr) {
        *status = code;
    }
    lastError = std::move(error);
    return handle;
}

void* openFile(const std::string& path, int* status) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return finish(status, kqLoadFailed, nullptr, why != nullptr ? why : "cannot load " + path);
    }
    {
        LoaderState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.diskHandles.insert(handle);
    }
    return finish(status, kqLoadOk, handle, {});
}

void* loadLibrary(const char* fileName, int* status, const void* caller) {
    if (fileName == nullptr || fileName[0] == '\0') {
        if (fileName != nullptr) {
            LoaderState& s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            ++s.attempts[fileName];
        }
        return finish(status, kqLoadBadName, nullptr, "empty library file name");
    }
    const std::string name(fileName);
    {
        LoaderState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.attempts[name];
        if (s.failingLoads.count(name) != 0) {
            return finish(status, kqLoadFailed, nullptr, "loading " + name + " was made to fail");
        }
        auto it = s.inProcess.find(name);
        if (it != s.inProcess.end() && it->second->registered) {
            return finish(status, kqLoadOk, it->second.get(), {});
        }
    }
    // The lock is not held from here on: a library's static initialisers may
    // themselves load libraries while dlopen runs.
    if (name.find('/') != std::string::npos) {
        if (access(name.c_str(), F_OK) != 0) {
            return finish(status, kqLoadNotFound, nullptr, name + ": no such file");
        }
        return openFile(name, status);
    }
    std::vector<std::string> folders;
    for (const void* address : {caller, reinterpret_cast<const void*>(&hostAnchor)}) {
        std::string folder = folderOf(objectFileOf(address));
        if (!folder.empty() && (folders.empty() || folders.front() != folder)) {
            folders.push_back(folder);
        }
    }
    for (const std::string& folder : folders) {
        std::string path = folder + name;
        if (access(path.c_str(), F_OK) == 0) {
            return openFile(path, status);
        }
    }
    std::string looked;
    for (const std::string& folder : folders) {
        looked += (looked.empty() ? "" : ", ") + folder;
    }
    return finish(status, kqLoadNotFound, nullptr,
                  name + " is not in " + (looked.empty() ? "any folder" : looked));
}

}  // namespace

// Not inlined, so that the return address is always that of the plug-in's call.
__attribute__((noinline)) void* kqLoadLibrary(const char* fileName, int* status) {
    // One byte back keeps the address inside the caller even when its call
    // is the very last instruction of its object.
    const void* caller = static_cast<const char*>(__builtin_return_address(0)) - 1;
    return loadLibrary(fileName, status, caller);
}

void* kqFindSymbolInLibrary(void* library, const char* symbolName) {
    if (library == nullptr || symbolName == nullptr) {
        return nullptr;
    }
    LoaderState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.failingSymbols.count(symbolName) != 0) {
        return nullptr;
    }
    if (s.inProcessHandles.count(library) != 0) {
        auto* record = static_cast<InProcessLibrary*>(library);
        if (!record->registered) {
            return nullptr;
        }
        auto it = record->symbols.find(symbolName);
        return it == record->symbols.end() ? nullptr : it->second;
    }
    // Anything else handed to dlsym would be undefined behaviour.
    if (s.diskHandles.count(library) == 0) {
        return nullptr;
    }
    lock.unlock();
    return dlsym(library, symbolName);
}

namespace vqhost {

void failLibraryLoad(const std::string& fileName, bool fail) {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (fail) {
        s.failingLoads.insert(fileName);
    } else {
        s.failingLoads.erase(fileName);
    }
}

void failSymbolLookup(const std::string& symbol, bool fail) {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (fail) {
        s.failingSymbols.insert(symbol);
    } else {
        s.failingSymbols.erase(symbol);
    }
}

void clearLoaderFaults() {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failingLoads.clear();
    s.failingSymbols.clear();
}

int libraryLoadAttempts(const std::string& fileName) {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.attempts.find(fileName);
    return it == s.attempts.end() ? 0 : it->second;
}

void resetLoaderCounters() {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.attempts.clear();
}

void registerInProcessLibrary(const std::string& fileName, std::map<std::string, void*> symbols) {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::unique_ptr<InProcessLibrary>& record = s.inProcess[fileName];
    if (!record) {
        record = std::make_unique<InProcessLibrary>();
        s.inProcessHandles.insert(record.get());
    }
    record->registered = true;
    record->symbols = std::move(symbols);
}

void unregisterInProcessLibrary(const std::string& fileName) {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.inProcess.find(fileName);
    if (it != s.inProcess.end()) {
        it->second->registered = false;
        it->second->symbols.clear();
    }
}

std::string lastLoaderError() { return lastError; }

}  // namespace vqhost
