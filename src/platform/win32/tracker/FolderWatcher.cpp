#include "tracker/FolderWatcher.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Exceptions.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace quorvane {
namespace {

constexpr DWORD NotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;  // 0x11
static_assert(FolderWatcher::FolderNotFound == ERROR_FILE_NOT_FOUND);

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<FILE_ID_INFO> IdOf(HANDLE file) {
    FILE_ID_INFO id{};
    if (!::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return std::nullopt;
    return id;
}

bool SameId(const FILE_ID_INFO& a, const FILE_ID_INFO& b) {
    return a.VolumeSerialNumber == b.VolumeSerialNumber && std::memcmp(&a.FileId, &b.FileId, sizeof a.FileId) == 0;
}

}  // namespace

struct FolderWatcher::Impl {
    std::wstring Path;
    UniqueKernelHandle Directory;
    // None when the file system tells no ids: then only a missing path counts as lost.
    std::optional<FILE_ID_INFO> Id;
    PTP_IO Io = nullptr;
    // DWORD elements keep the notification records aligned as Windows requires.
    std::vector<DWORD> Buffer = std::vector<DWORD>(16 * 1024);
    OVERLAPPED Pending{};
    Handler OnChange;
    EndHandler OnEnd;
    // Orders a completion's next request and its end against the release's cancel, so
    // that no request is left running once the release has cancelled.
    std::mutex Lock;
    bool Stopping = false;

    ~Impl();
    // Asks for the next batch of changes; false when the folder cannot be watched.
    bool ReadNext();
    void Deliver(const std::vector<DWORD>& buffer);
    void Completed(ULONG result, ULONG_PTR bytes);
};

namespace {

void CALLBACK OnCompleted(PTP_CALLBACK_INSTANCE, PVOID context, PVOID, ULONG result, ULONG_PTR bytes, PTP_IO) {
    static_cast<FolderWatcher::Impl*>(context)->Completed(result, bytes);
}

}  // namespace

FolderWatcher::Impl::~Impl() {
    if (Io == nullptr) return;
    {
        std::lock_guard guard(Lock);
        Stopping = true;
        if (Directory) ::CancelIoEx(Directory.get(), &Pending);
    }
    // Waits for the cancelled request's callback and for a delivery that runs.
    ::WaitForThreadpoolIoCallbacks(Io, FALSE);
    ::CloseThreadpoolIo(Io);
}

void FolderWatcher::Impl::Completed(ULONG result, ULONG_PTR bytes) {
    // No bytes with success is an overflow too: Windows asks to read the folder again.
    const bool overflowed = result == ERROR_NOTIFY_ENUM_DIR || (result == NO_ERROR && bytes == 0);
    if (overflowed) {
        OnChange(FolderChange::Overflowed, {});
    } else if (result == NO_ERROR) {
        Deliver(Buffer);
    }
    DWORD error = result;
    {
        std::lock_guard guard(Lock);
        // The release's cancel ends the watch too, unreported.
        if (Stopping) return;
        if (result == NO_ERROR || overflowed) {
            if (ReadNext()) return;
            error = ::GetLastError();
        }
        // The handle goes at once: on Windows an open handle keeps a removed folder
        // pending, and no folder of its name can be made until it closes.
        Directory.reset();
    }
    if (OnEnd) OnEnd(error);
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
    // The old name has its own record ahead of the new one. Renaming a.json to a.bak reports
    // Renamed with "a.bak", because the remembered old name matches.
    std::string renamedFrom;
    for (;;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes);
        // The name has no terminator and its length is in bytes: "a.json" has length 12, hence 6
        // units.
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
        // The offset counts bytes from the start of this record, and 0 marks the last one.
        if (info->NextEntryOffset == 0) return;
        bytes += info->NextEntryOffset;
    }
}

FolderWatcher::FolderWatcher(const std::string& folder, Handler onChange, EndHandler onEnd)
    : impl_(std::make_unique<Impl>()) {
    impl_->Path = WideText::FromUtf8(folder);
    impl_->OnChange = std::move(onChange);
    impl_->OnEnd = std::move(onEnd);
    impl_->Directory.reset(::CreateFileW(impl_->Path.c_str(), FILE_LIST_DIRECTORY, ShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!impl_->Directory) {
        const DWORD error = ::GetLastError();
        throw IOException("The folder cannot be watched (error " + std::to_string(error) + "): " + folder);
    }
    impl_->Id = IdOf(impl_->Directory.get());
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

std::uint32_t FolderWatcher::LostFolderError() const {
    // Only its attributes: a handle that may read nothing stands in no one's way.
    const UniqueKernelHandle atPath(::CreateFileW(impl_->Path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!atPath) return ::GetLastError();
    const std::optional<FILE_ID_INFO> id = IdOf(atPath.get());
    return impl_->Id && id && !SameId(*impl_->Id, *id) ? FolderNotFound : 0;
}

}  // namespace quorvane
