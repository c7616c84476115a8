#include "tracker/FolderWatcher.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "core/Exceptions.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace quorvane {
namespace {

constexpr DWORD NotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;  // 0x11

}  // namespace

struct FolderWatcher::Impl {
    UniqueKernelHandle Directory;
    PTP_IO Io = nullptr;
    // DWORD elements keep the notification records aligned as Windows requires.
    std::vector<DWORD> Buffer = std::vector<DWORD>(16 * 1024);
    OVERLAPPED Pending{};
    Handler OnChange;
    // Orders a delivery's next request against the release's cancel, so that no request
    // is left running once the release has cancelled.
    std::mutex Lock;
    bool Stopping = false;

    ~Impl();
    // Asks for the next batch of changes; false when the folder cannot be watched.
    bool ReadNext();
    void Deliver(const std::vector<DWORD>& buffer);
};

namespace {

void CALLBACK OnCompleted(PTP_CALLBACK_INSTANCE, PVOID context, PVOID, ULONG result, ULONG_PTR bytes, PTP_IO) {
    auto& watcher = *static_cast<FolderWatcher::Impl*>(context);
    // An overflowed batch ends as ERROR_NOTIFY_ENUM_DIR with no bytes: its changes are lost,
    // and nothing listens for that. Any other failed request, the release's cancel among
    // them, ends the watch.
    if (result != NO_ERROR && result != ERROR_NOTIFY_ENUM_DIR) return;
    if (bytes > 0) watcher.Deliver(watcher.Buffer);
    std::lock_guard guard(watcher.Lock);
    if (!watcher.Stopping) watcher.ReadNext();
}

}  // namespace

FolderWatcher::Impl::~Impl() {
    if (Io == nullptr) return;
    {
        std::lock_guard guard(Lock);
        Stopping = true;
        ::CancelIoEx(Directory.get(), &Pending);
    }
    // Waits for the cancelled request's callback and for a delivery that runs.
    ::WaitForThreadpoolIoCallbacks(Io, FALSE);
    ::CloseThreadpoolIo(Io);
}

bool FolderWatcher::Impl::ReadNext() {
    Pending = OVERLAPPED{};
    ::StartThreadpoolIo(Io);
    if (::ReadDirectoryChangesW(Directory.get(), Buffer.data(), static_cast<DWORD>(Buffer.size() * sizeof(DWORD)),
                                FALSE, NotifyFilter, nullptr, &Pending, nullptr)) {
        return true;
    }
    const DWORD error = ::GetLastError();
    ::CancelThreadpoolIo(Io);
    ::SetLastError(error);
    return false;
}

void FolderWatcher::Impl::Deliver(const std::vector<DWORD>& buffer) {
    const auto* bytes = reinterpret_cast<const BYTE*>(buffer.data());
    std::string renamedFrom;
    for (;;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes);
        const std::string name =
            WideText::ToUtf8(std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t)));
        switch (info->Action) {
            case FILE_ACTION_ADDED:
                if (MatchesJsonPattern(name)) OnChange(FolderChange::Created, name);
                break;
            case FILE_ACTION_REMOVED:
                if (MatchesJsonPattern(name)) OnChange(FolderChange::Deleted, name);
                break;
            case FILE_ACTION_MODIFIED:
                if (MatchesJsonPattern(name)) OnChange(FolderChange::Changed, name);
                break;
            case FILE_ACTION_RENAMED_OLD_NAME:
                renamedFrom = name;
                break;
            case FILE_ACTION_RENAMED_NEW_NAME:
                if (MatchesJsonPattern(name) || MatchesJsonPattern(renamedFrom)) OnChange(FolderChange::Renamed, name);
                renamedFrom.clear();
                break;
            default:
                break;
        }
        if (info->NextEntryOffset == 0) return;
        bytes += info->NextEntryOffset;
    }
}

FolderWatcher::FolderWatcher(const std::string& folder, Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->OnChange = std::move(handler);
    impl_->Directory.reset(::CreateFileW(WideText::FromUtf8(folder).c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!impl_->Directory) {
        const DWORD error = ::GetLastError();
        throw IOException("The folder cannot be watched (error " + std::to_string(error) + "): " + folder);
    }
    impl_->Io = ::CreateThreadpoolIo(impl_->Directory.get(), &OnCompleted, impl_.get(), nullptr);
    if (impl_->Io == nullptr) throw IOException("The watcher cannot be bound to the thread pool.");
    // The first request is made here, so that a folder that cannot be watched (a file of
    // that name, say) fails the set-up instead of ending the watch unseen.
    if (!impl_->ReadNext()) {
        const DWORD error = ::GetLastError();
        throw IOException("The folder cannot be watched (error " + std::to_string(error) + "): " + folder);
    }
}

FolderWatcher::~FolderWatcher() = default;

}  // namespace quorvane
