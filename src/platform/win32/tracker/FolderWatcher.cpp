/*
 * Keeps one overlapped directory read outstanding and turns each finished batch into handler calls
 * on a worker thread. The constructor opens the folder, makes the first request and only then
 * starts the thread, which waits for a batch or the stop event, delivers, and asks again. The
 * request writes into the Impl's buffer and OVERLAPPED, so both must stay in place until it has
 * finished or been cancelled. The handler runs on the worker, so the watcher must be released from
 * another thread: a thread cannot join itself.
 */
#include "tracker/FolderWatcher.h"

#include <windows.h>

#include <thread>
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
    // Both events are manual-reset: Stop stays set once signalled, and Ready is cleared by
    // ReadNext before each request.
    UniqueKernelHandle Stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueKernelHandle Ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // DWORD elements keep the notification records aligned as Windows requires.
    std::vector<DWORD> Buffer = std::vector<DWORD>(16 * 1024);
    OVERLAPPED Pending{};
    Handler OnChange;
    std::thread Worker;

    // Asks for the next batch of changes; false when the folder cannot be watched.
    bool ReadNext();
    // Ends the pending request and waits for it, so its buffer can go.
    void CancelPending();
    void Watch();
    void Deliver(const std::vector<DWORD>& buffer);
};

bool FolderWatcher::Impl::ReadNext() {
    // Call this only when no request is outstanding, since it overwrites the record that Windows
    // would still be using.
    Pending = OVERLAPPED{};
    Pending.hEvent = Ready.get();
    ::ResetEvent(Ready.get());
    // The length is in bytes: 16,384 elements of 4 bytes give 65,536.
    return ::ReadDirectoryChangesW(Directory.get(), Buffer.data(), static_cast<DWORD>(Buffer.size() * sizeof(DWORD)),
                                   FALSE, NotifyFilter, nullptr, &Pending, nullptr) != FALSE;
}

void FolderWatcher::Impl::CancelPending() {
    ::CancelIoEx(Directory.get(), &Pending);
    DWORD ignored = 0;
    ::GetOverlappedResult(Directory.get(), &Pending, &ignored, TRUE);
}

void FolderWatcher::Impl::Watch() {
    for (;;) {
        // When both are signalled the wait reports the lower index, so Stop comes first and wins
        // over a waiting batch.
        const HANDLE waits[] = {Stop.get(), Ready.get()};
        const DWORD signalled = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        // Only index 1 means a batch. Stop, or a failed wait, ends the thread, and the request
        // still pending must be cancelled first.
        if (signalled != WAIT_OBJECT_0 + 1) {
            CancelPending();
            return;
        }
        DWORD bytes = 0;
        // Ready is already set, so this does not wait. On failure the request is over and nothing
        // is left to cancel.
        if (!::GetOverlappedResult(Directory.get(), &Pending, &bytes, FALSE)) return;
        // Zero bytes: the batch overflowed and is lost; nothing listens for that.
        if (bytes > 0) Deliver(Buffer);
        // Comes after the delivery because the next request fills the same buffer.
        if (!ReadNext()) return;
    }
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

FolderWatcher::FolderWatcher(const std::string& folder, Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->OnChange = std::move(handler);
    // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and FILE_FLAG_OVERLAPPED lets
    // the worker wait for the stop event as well.
    impl_->Directory.reset(::CreateFileW(WideText::FromUtf8(folder).c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!impl_->Directory) {
        // Read before the message is built, as later calls may change the last error.
        const DWORD error = ::GetLastError();
        throw IOException("The folder cannot be watched (error " + std::to_string(error) + "): " + folder);
    }
    if (!impl_->Stop || !impl_->Ready) throw IOException("The watcher's events cannot be made.");
    // The first request is made here, so that a folder that cannot be watched (a file of
    // that name, say) fails the set-up instead of ending the watcher's thread unseen.
    if (!impl_->ReadNext()) {
        const DWORD error = ::GetLastError();
        throw IOException("The folder cannot be watched (error " + std::to_string(error) + "): " + folder);
    }
    try {
        // The raw pointer stays valid because the destructor joins the thread before impl_ is
        // freed.
        impl_->Worker = std::thread([impl = impl_.get()] { impl->Watch(); });
    } catch (...) {
        // No destructor runs after a throwing constructor, so the request is ended here before
        // impl_ frees its buffer.
        impl_->CancelPending();
        throw;
    }
}

FolderWatcher::~FolderWatcher() {
    ::SetEvent(impl_->Stop.get());
    if (impl_->Worker.joinable()) impl_->Worker.join();
}

}  // namespace quorvane
