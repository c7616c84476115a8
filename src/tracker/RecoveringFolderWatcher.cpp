#include "tracker/RecoveringFolderWatcher.h"

#include <condition_variable>
#include <mutex>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/text/Text.h"
#include "tracker/FolderWatcher.h"
#include "tracker/PoolTimer.h"

namespace quorvane {

struct RecoveringFolderWatcher::State {
    std::string Folder;
    std::function<void()> OnChange;

    std::mutex Lock;
    std::condition_variable Idle;
    // Replaced only by a check and taken by the release, which waits for the check first.
    std::unique_ptr<FolderWatcher> Watch;
    // The rest under Lock. An end reported by an older watch than Generation's is stale.
    std::uint64_t Generation = 0;
    bool Watching = false;
    bool Checking = false;
    bool Released = false;

    std::unique_ptr<FolderWatcher> MakeWatch(std::uint64_t generation);
    void Ended(std::uint64_t generation, std::uint32_t error);
    void Check();
    void WatchAgainIfEnded();
};

std::unique_ptr<FolderWatcher> RecoveringFolderWatcher::State::MakeWatch(std::uint64_t generation) {
    return std::make_unique<FolderWatcher>(
        Folder, [this](FolderChange, const std::string&) { OnChange(); },
        [this, generation](std::uint32_t error) { Ended(generation, error); });
}

void RecoveringFolderWatcher::State::Ended(std::uint64_t generation, std::uint32_t error) {
    {
        std::lock_guard guard(Lock);
        if (Released || generation != Generation || !Watching) return;
        Watching = false;
    }
    Log::Write("WARN", "Osservazione interrotta (errore " + std::to_string(error) +
                           "), riprende quando la cartella torna: " + Text::EscapeControls(Folder));
    OnChange();
}

void RecoveringFolderWatcher::State::Check() {
    std::uint64_t generation = 0;
    bool watching = false;
    {
        std::lock_guard guard(Lock);
        // Ticks may overlap when one takes longer than the period.
        if (Released || Checking) return;
        Checking = true;
        generation = Generation;
        watching = Watching;
    }
    if (watching) {
        if (const std::uint32_t error = Watch->LostFolderError()) Ended(generation, error);
    }
    WatchAgainIfEnded();
    {
        std::lock_guard guard(Lock);
        Checking = false;
    }
    Idle.notify_all();
}

void RecoveringFolderWatcher::State::WatchAgainIfEnded() {
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(Lock);
        if (Released || Watching) return;
        generation = ++Generation;
        // Before the watch exists, so that an end it reports at once counts.
        Watching = true;
    }
    // A lost watch's handle closes here; an ended one closed its own.
    Watch.reset();
    std::unique_ptr<FolderWatcher> watch;
    try {
        watch = MakeWatch(generation);
    } catch (const IOException&) {
        // The folder is not back yet; the next check tries again.
    }
    bool made = watch != nullptr;
    {
        std::lock_guard guard(Lock);
        Watch = std::move(watch);
        if (!made) Watching = false;
        made = made && !Released;
    }
    if (made) OnChange();
}

RecoveringFolderWatcher::RecoveringFolderWatcher(std::string folder, std::function<void()> onChange)
    : state_(std::make_shared<State>()) {
    state_->Folder = std::move(folder);
    state_->OnChange = std::move(onChange);
    state_->Generation = 1;
    state_->Watching = true;
    state_->Watch = state_->MakeWatch(state_->Generation);
    checks_ = std::make_unique<PoolTimer>([weak = std::weak_ptr<State>(state_)] {
        if (const std::shared_ptr<State> state = weak.lock()) state->Check();
    });
    checks_->Arm(CheckMilliseconds, CheckMilliseconds);
}

RecoveringFolderWatcher::~RecoveringFolderWatcher() {
    checks_.reset();
    std::unique_ptr<FolderWatcher> watch;
    {
        std::unique_lock lock(state_->Lock);
        state_->Released = true;
        state_->Idle.wait(lock, [this] { return !state_->Checking; });
        watch = std::move(state_->Watch);
    }
    // Released outside the lock: it waits for a handler that runs, which may take the lock.
    watch.reset();
}

}  // namespace quorvane
