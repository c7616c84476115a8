#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/AppSettings.h"
#include "core/models/Workspace.h"

namespace quorvane {

// Loads and saves the settings and workspace documents. Loads never fail for a file;
// saves write a temporary file and put it in place in one step.
class PersistenceService {
public:
    AppSettings LoadSettings() const;
    void SaveSettings(const AppSettings& settings) const;
    std::optional<Workspace> LoadWorkspace(const OptString& id) const;
    // Fails only when the "workspaces" folder exists and cannot be listed.
    std::vector<Workspace> LoadAllWorkspaces() const;
    // Refuses an invalid id with a WARN line and answers false, writing nothing; otherwise
    // sets UpdatedUtc on the given object, writes it and answers true.
    bool SaveWorkspace(Workspace& workspace) const;

    static std::string SettingsFile();

private:
    static void WriteAtomic(const std::string& path, const std::string& text);
};

}  // namespace quorvane
