#include "tracker/NamedMutex.h"

#include <map>
#include <mutex>

namespace quorvane {
namespace {

// The open handles of the process by name; a name exists while one of its handles is open.
struct OpenNames {
    std::mutex Lock;
    std::map<std::uintptr_t, std::string> Handles;
    std::uintptr_t NextHandle = 1;

    bool IsOpen(const std::string& name) const {
        for (const auto& [handle, open] : Handles) {
            if (open == name) return true;
        }
        return false;
    }
};

// Never destroyed: a handle may still be closed while the process ends.
OpenNames& Names() {
    static OpenNames* const names = new OpenNames;
    return *names;
}

}  // namespace

NamedMutex NamedMutex::Create(const std::string& name) {
    OpenNames& names = Names();
    std::lock_guard guard(names.Lock);
    const bool existed = names.IsOpen(name);
    const std::uintptr_t handle = names.NextHandle++;
    names.Handles.emplace(handle, name);
    return NamedMutex(handle, existed);
}

void NamedMutex::HandleTraits::Close(std::uintptr_t handle) {
    OpenNames& names = Names();
    std::lock_guard guard(names.Lock);
    names.Handles.erase(handle);
}

}  // namespace quorvane
