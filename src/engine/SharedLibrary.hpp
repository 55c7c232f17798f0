#pragma once
// A shared library loaded while the game runs, for a heavy library that only some runs need (the
// web client's): a run that never needs it never pays for loading it and all it drags in at start.
// A library or entry point that is missing is a clear error at the point of use, not a crash.
#include <memory>
#include <string>

namespace engine {

class SharedLibrary {
public:
    // Loads `file` (a name the system's loader searches for, or a path) with every symbol bound
    // at once. On failure returns null and sets `error` to what the loader said.
    static std::unique_ptr<SharedLibrary> Open(const std::string& file, std::string& error);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const std::string& File() const { return file_; }
    // The address of `name`, or null with `error` naming the entry point and the file.
    void* Find(const char* name, std::string& error) const;
    // Looks `name` up into `fn`; false (and `error` set) when it is missing.
    template <class F>
    bool Bind(F*& fn, const char* name, std::string& error) const {
        fn = reinterpret_cast<F*>(Find(name, error));
        return fn != nullptr;
    }

private:
    SharedLibrary(void* handle, std::string file) : handle_(handle), file_(std::move(file)) {}
    void* handle_;
    std::string file_;
};

}  // namespace engine
