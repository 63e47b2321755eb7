// Loads a library from inside a shared object of its own, so that the tests
// can tell "beside the calling object" from "beside the executable".
#include "vq/loader.hpp"

extern "C" void* vqLoaderFixtureLoad(const char* fileName, int* status) {
    // The status goes through a local so that the call cannot become a tail
    // call, which would make the executable the caller.
    int local = -1;
    void* library = kqLoadLibrary(fileName, &local);
    if (status != nullptr) {
        *status = local;
    }
    return library;
}
