/*
 * Writes 300 workspace files, 12 of them broken, and checks that loading them returns the good
 * ones and logs the bad ones in the order of the folder listing. The expected order is taken from
 * the listing itself, so the test does not assume that names come back in numeric order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/models/AppJsonContext.h"
#include "core/platform/FileSystem.h"
#include "core/services/PersistenceService.h"
#include "support/TempDataRoot.h"

namespace quorvane {
namespace {

class LoadAllWorkspacesOrderTest : public TempDataRoot {};

// Enough files that the listing is read on several threads at once.
TEST_F(LoadAllWorkspacesOrderTest, ALongListingKeepsItsOrderForWorkspacesAndErrorLines) {
    AppPaths::EnsureCreated();
    StartLog();
    for (int i = 0; i < 300; ++i) {
        const std::string id = "ws" + std::to_string(i);
        const std::string path = AppPaths::WorkspaceFile(id);
        // Hits 7, 32 and so on up to 282, which spreads the broken files among the good ones.
        if (i % 25 == 7) {
            FileSystem::WriteAllBytes(path, "{ broken");
            continue;
        }
        Workspace workspace;
        workspace.Id = id;
        FileSystem::WriteAllBytes(path, AppJsonContext::SerializeWorkspace(workspace));
    }
    std::vector<std::string> expectedIds;
    std::string expectedLog;
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(AppPaths::WorkspacesFolder())) {
        // Cuts the five characters of ".json": "ws32.json" gives "ws32", and 32 % 25 == 7 marks it
        // as broken.
        const std::string id = entry.Name.substr(0, entry.Name.size() - 5);
        if (std::stoi(id.substr(2)) % 25 == 7) {
            expectedLog += "Workspace illeggibile: " + FileSystem::Join(AppPaths::WorkspacesFolder(), entry.Name);
        } else {
            expectedIds.push_back(id);
        }
    }

    std::vector<std::string> ids;
    for (const Workspace& workspace : PersistenceService().LoadAllWorkspaces()) ids.push_back(*workspace.Id);

    EXPECT_EQ(expectedIds, ids);
    std::string errorPaths;
    const std::string log = LogText();
    for (std::size_t at = log.find("Workspace illeggibile: "); at != std::string::npos;
         at = log.find("Workspace illeggibile: ", at + 1)) {
        // Keeps the text from the marker up to " :: ", which drops the exception part. The pieces
        // are joined in log order, so a swapped pair shows up in the comparison.
        errorPaths += log.substr(at, log.find(" :: ", at) - at);
    }
    EXPECT_EQ(expectedLog, errorPaths);
}

}  // namespace
}  // namespace quorvane
