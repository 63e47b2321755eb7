// A library with one symbol, opened from disk by the loader tests.
extern "C" int vqLoaderFixtureAnswer() { return 42; }
