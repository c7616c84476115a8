/*
 * Drives PersistenceService against a data root on the simulated file system and checks three
 * things after a call: the returned value, the bytes on disk and the log lines. Input files are
 * mostly written directly through FileSystem, so that damaged or oddly named ones can be tried.
 * Failure scopes make a chosen file operation throw, and virtual time makes the save stamp exact.
 * Together the tests fix which problems are absorbed with a default and a log line, which are
 * silent, and which reach the caller as IOException.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/models/AppJsonContext.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/services/PersistenceService.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimFileSystem.h"
#include "support/TempDataRoot.h"

namespace quorvane {
namespace {

class PersistenceServiceTest : public TempDataRoot {
protected:
    // This override replaces the base SetUp, so the base version has to be called by hand, and it
    // runs before the log is started.
    void SetUp() override {
        TempDataRoot::SetUp();
        StartLog();
    }

    static std::string WorkspaceText(const std::string& id, const std::string& name) {
        return "{\"id\": \"" + id + "\", \"name\": \"" + name + "\"}";
    }

    // Goes around SaveWorkspace, so a test can store text the service would not write itself, such
    // as cut-off JSON or an id that differs from the file name. The folder is created first
    // because no save may have happened yet.
    static void PutWorkspaceFile(const std::string& fileName, const std::string& text) {
        FileSystem::CreateDirectories(AppPaths::WorkspacesFolder());
        FileSystem::WriteAllBytes(FileSystem::Join(AppPaths::WorkspacesFolder(), fileName), text);
    }

    // The time is fixed and equal in both fields, so a later change of UpdatedUtc can only come
    // from the code under test.
    static Workspace MakeWorkspace(const std::string& id, const std::string& name) {
        Workspace workspace;
        workspace.Id = id;
        workspace.Name = name;
        workspace.CreatedUtc = DateTimeOffset::FromUtcTicks(638'000'000'000'000'000);
        workspace.UpdatedUtc = workspace.CreatedUtc;
        return workspace;
    }

    // Comparing from position 0 cannot throw: a text shorter than the prefix is compared as it is
    // and simply counts as different.
    static bool StartsWith(const std::string& text, const std::string& prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    // Sorted, because the order of a directory listing is not something a test can rely on.
    // Folders and leftover temporary files are included too, which lets callers prove that nothing
    // extra remains.
    static std::vector<std::string> FolderNames(const std::string& folder) {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : FileSystem::ListDirectory(folder)) names.push_back(entry.Name);
        std::sort(names.begin(), names.end());
        return names;
    }

    PersistenceService service;
};

// A missing file is a normal state, not an error: no log line appears, and loading does not create
// the file as a side effect.
TEST_F(PersistenceServiceTest, MissingSettingsGiveTheDefaultsAndWriteNothing) {
    const AppSettings settings = service.LoadSettings();
    EXPECT_EQ(45, settings.CaptureIntervalSeconds);
    EXPECT_EQ(AppLanguage::System, settings.Language);
    EXPECT_FALSE(FileSystem::FileExists(PersistenceService::SettingsFile()));
    EXPECT_EQ(std::vector<std::string>{}, LogLines());
}

TEST_F(PersistenceServiceTest, UnreadableSettingsGiveTheDefaultsWithOneErrorLine) {
    struct Row {
        const char* name;
        std::string text;
        std::string expectedStart;
    };
    // One value of the wrong kind rejects the whole document; the string "45" is not converted to
    // a number. The expected texts stop after the exception name, so the wording of the parser's
    // message is left open.
    const std::vector<Row> rows = {
        {"zero bytes", "", "[ERROR] Lettura settings fallita, uso i default. :: JsonException: "},
        {"ends inside an object", "{\"language\": \"English\"",
         "[ERROR] Lettura settings fallita, uso i default. :: JsonException: "},
        {"wrong value kind", "{\"captureIntervalSeconds\": \"45\"}",
         "[ERROR] Lettura settings fallita, uso i default. :: JsonException: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with a new root and log; otherwise the error line of the row before
        // would break the count of exactly one entry.
        RemoveRoot();
        StartLog();
        FileSystem::CreateDirectories(AppPaths::Root());
        FileSystem::WriteAllBytes(PersistenceService::SettingsFile(), row.text);

        const AppSettings settings = service.LoadSettings();

        EXPECT_EQ(AppLanguage::System, settings.Language);
        EXPECT_EQ(45, settings.CaptureIntervalSeconds);
        const std::vector<std::string> entries = LogLines();
        ASSERT_EQ(1u, entries.size());
        EXPECT_TRUE(StartsWith(entries[0], row.expectedStart)) << entries[0];
        // The damaged file has to survive loading byte for byte, so falling back to the defaults
        // does not destroy what the user had.
        EXPECT_EQ(row.text, FileSystem::ReadAllBytes(PersistenceService::SettingsFile()));
    }
}

TEST_F(PersistenceServiceTest, ASettingsFileThatCannotBeReadLogsTheIoError) {
    FileSystem::CreateDirectories(AppPaths::Root());
    FileSystem::WriteAllBytes(PersistenceService::SettingsFile(), "{\"language\": \"English\"}");
    // The failure lasts as long as this object, so it needs a name; an unnamed temporary would end
    // at the semicolon, before the load. The stored document is valid and says English, so getting
    // System below proves that the read failed.
    const SimFileSystem::Failure readFails(SimFileOperation::ReadAllBytes, "settings.json");

    EXPECT_EQ(AppLanguage::System, service.LoadSettings().Language);
    const std::vector<std::string> entries = LogLines();
    ASSERT_EQ(1u, entries.size());
    EXPECT_TRUE(StartsWith(entries[0], "[ERROR] Lettura settings fallita, uso i default. :: IOException: "))
        << entries[0];
}

// The JSON text null parses without error but holds no settings. It therefore gives the defaults
// with no log line, unlike a file of zero bytes, which is logged as a JsonException.
TEST_F(PersistenceServiceTest, TheNullSettingsDocumentGivesTheDefaultsSilently) {
    FileSystem::CreateDirectories(AppPaths::Root());
    FileSystem::WriteAllBytes(PersistenceService::SettingsFile(), "null");
    EXPECT_EQ(45, service.LoadSettings().CaptureIntervalSeconds);
    EXPECT_EQ(std::vector<std::string>{}, LogLines());
}

TEST_F(PersistenceServiceTest, SettingsRoundTripThroughTheDataRoot) {
    AppSettings settings;
    settings.Language = AppLanguage::English;
    settings.ActiveWorkspaceId = "abc";
    service.SaveSettings(settings);

    // The test creates no folder itself, so saving the settings also has to prepare the workspaces
    // folder.
    EXPECT_TRUE(FileSystem::DirectoryExists(AppPaths::WorkspacesFolder()));
    EXPECT_EQ(AppJsonContext::SerializeSettings(settings),
              FileSystem::ReadAllBytes(PersistenceService::SettingsFile()));
    const AppSettings loaded = service.LoadSettings();
    EXPECT_EQ(AppLanguage::English, loaded.Language);
    EXPECT_EQ(OptString("abc"), loaded.ActiveWorkspaceId);
}

TEST_F(PersistenceServiceTest, FilesAreDecodedByTheirByteOrderMark) {
    struct Row {
        const char* name;
        std::string bytes;
    };
    // Widens ASCII to two-byte units behind the matching mark: '{' (0x7B) becomes 7B 00 in little
    // endian and 00 7B in big endian.
    auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return bytes;
    };
    auto utf32 = [](const std::string& ascii, bool bigEndian) {
        // The explicit length 4 keeps the zero bytes. Without it the text would end at the first
        // zero, leaving nothing for big endian and just FF FE, the UTF-16 mark, for little endian.
        std::string bytes = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
        for (const char c : ascii) {
            bytes += bigEndian ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
        }
        return bytes;
    };
    const std::string document = "{\"language\": \"English\"}";
    // The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer mark has
    // to be tested first or that row would be decoded as UTF-16.
    const std::vector<Row> rows = {
        {"no mark", document},
        {"UTF-8 mark", "\xEF\xBB\xBF" + document},
        {"UTF-16 LE", utf16(document, false)},
        {"UTF-16 BE", utf16(document, true)},
        {"UTF-32 LE", utf32(document, false)},
        {"UTF-32 BE", utf32(document, true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        FileSystem::CreateDirectories(AppPaths::Root());
        FileSystem::WriteAllBytes(PersistenceService::SettingsFile(), row.bytes);
        EXPECT_EQ(AppLanguage::English, service.LoadSettings().Language);
        EXPECT_EQ(std::vector<std::string>{}, LogLines());
    }
}

TEST_F(PersistenceServiceTest, MalformedUtf8InAWorkspaceIsReadAsReplacementCharacters) {
    // In UTF-8 the byte E8 opens a three-byte sequence, but a quote follows it here. The sequence
    // is therefore invalid and becomes one U+FFFD, stored as EF BF BD, while the rest of the
    // document still loads.
    PutWorkspaceFile("abc.json", WorkspaceText("abc", "Caff\xE8"));
    const std::optional<Workspace> workspace = service.LoadWorkspace("abc");
    ASSERT_TRUE(workspace.has_value());
    EXPECT_EQ(OptString("Caff\xEF\xBF\xBD"), workspace->Name);
}

TEST_F(PersistenceServiceTest, AnInvalidIdIsRefusedWithAWarningAndNoRead) {
    struct Row {
        const char* name;
        OptString id;
        std::string expectedLine;
    };
    const std::vector<Row> rows = {
        {"dot", "a.b", "[WARN] Id di workspace rifiutato: 'a.b'."},
        {"slash", "x/../a", "[WARN] Id di workspace rifiutato: 'x/../a'."},
        {"absent", std::nullopt, "[WARN] Id di workspace rifiutato: ''."},
    };
    // Files those ids would name if they were used as they are.
    PutWorkspaceFile("a.b.json", WorkspaceText("a.b", "dot"));
    PutWorkspaceFile("a.json", WorkspaceText("a", "slash"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptying the log for each row lets the whole log be compared with one line. An absent id
        // is logged like an empty one, as ''.
        FileSystem::WriteAllBytes(LogPath(), "");
        EXPECT_FALSE(service.LoadWorkspace(row.id).has_value());
        EXPECT_EQ(std::vector<std::string>{row.expectedLine}, LogLines());
    }
}

// An empty result has several causes, and the log tells them apart: a missing file and a null
// document are silent, while broken JSON adds one error line with the id.
TEST_F(PersistenceServiceTest, LoadWorkspaceFallsBackForMissingNullAndBrokenFiles) {
    EXPECT_FALSE(service.LoadWorkspace("missing").has_value());
    EXPECT_EQ(std::vector<std::string>{}, LogLines());

    PutWorkspaceFile("nothing.json", "null");
    EXPECT_FALSE(service.LoadWorkspace("nothing").has_value());
    EXPECT_EQ(std::vector<std::string>{}, LogLines());

    PutWorkspaceFile("broken.json", "{\"id\": ");
    EXPECT_FALSE(service.LoadWorkspace("broken").has_value());
    const std::vector<std::string> entries = LogLines();
    ASSERT_EQ(1u, entries.size());
    EXPECT_TRUE(StartsWith(entries[0], "[ERROR] Lettura workspace broken fallita. :: JsonException: ")) << entries[0];
}

// The file name alone selects the document, and the id inside it is returned unchanged. Callers
// cannot assume that the loaded Id equals the one they asked for.
TEST_F(PersistenceServiceTest, TheLoadedIdIsNotComparedWithTheAskedOne) {
    PutWorkspaceFile("asked.json", WorkspaceText("other", "Other"));
    const std::optional<Workspace> workspace = service.LoadWorkspace("asked");
    ASSERT_TRUE(workspace.has_value());
    EXPECT_EQ(OptString("other"), workspace->Id);
}

TEST_F(PersistenceServiceTest, ListingTakesFilesEndingInJsonInAnyCaseInFolderOrder) {
    PutWorkspaceFile("one.json", WorkspaceText("one", "One"));
    PutWorkspaceFile("two.JSON", WorkspaceText("two", "Two"));
    PutWorkspaceFile("three.json.tmp", WorkspaceText("three", "Three"));
    PutWorkspaceFile("four.txt", WorkspaceText("four", "Four"));
    // A folder with a matching name must not be taken for a workspace file.
    FileSystem::CreateDirectories(FileSystem::Join(AppPaths::WorkspacesFolder(), "five.json"));

    // The expected order is taken from the listing itself, because it depends on the file system
    // underneath. The size check at the end ensures that two empty lists cannot pass as equal.
    std::vector<OptString> expected;
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(AppPaths::WorkspacesFolder())) {
        if (entry.Name == "one.json") expected.push_back("one");
        if (entry.Name == "two.JSON") expected.push_back("two");
    }
    std::vector<OptString> ids;
    for (const Workspace& workspace : service.LoadAllWorkspaces()) ids.push_back(workspace.Id);
    EXPECT_EQ(expected, ids);
    EXPECT_EQ(2u, ids.size());
}

TEST_F(PersistenceServiceTest, ABrokenFileIsSkippedWithAnErrorNamingItsPath) {
    PutWorkspaceFile("a.json", WorkspaceText("a", "A"));
    PutWorkspaceFile("b.json", "{ broken");
    PutWorkspaceFile("c.json", WorkspaceText("c", "C"));
    PutWorkspaceFile("d.json", "null");

    // Of the four files, a and c load; b is skipped with an error line and d, a null document, is
    // skipped silently. One bad file does not stop the others from loading.
    EXPECT_EQ(2u, service.LoadAllWorkspaces().size());
    const std::vector<std::string> entries = LogLines();
    ASSERT_EQ(1u, entries.size());
    const std::string path = FileSystem::Join(AppPaths::WorkspacesFolder(), "b.json");
    EXPECT_TRUE(StartsWith(entries[0], "[ERROR] Workspace illeggibile: " + path + " :: JsonException: ")) << entries[0];
}

TEST_F(PersistenceServiceTest, ListingFailsOnlyForAFolderThatCannotBeListed) {
    // With nothing stored yet the result is an empty list and no exception. A listing that fails
    // is different: it throws, so callers do not mistake it for having no workspaces.
    EXPECT_EQ(0u, service.LoadAllWorkspaces().size());

    PutWorkspaceFile("a.json", WorkspaceText("a", "A"));
    const SimFileSystem::Failure listingFails(SimFileOperation::ListDirectory, "workspaces");
    EXPECT_THROW(service.LoadAllWorkspaces(), IOException);
}

TEST_F(PersistenceServiceTest, SavingWithAnInvalidIdWarnsAndWritesNothing) {
    struct Row {
        const char* name;
        OptString id;
        std::string expectedLine;
    };
    const std::vector<Row> rows = {
        {"empty", "", "[WARN] Salvataggio rifiutato, id non valido: ''."},
        {"absent", std::nullopt, "[WARN] Salvataggio rifiutato, id non valido: ''."},
        {"blank", "a b", "[WARN] Salvataggio rifiutato, id non valido: 'a b'."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        // Starts from a valid workspace and replaces just the id, so the refusal can have no other
        // cause.
        Workspace workspace = MakeWorkspace("x", "X");
        workspace.Id = row.id;
        const DateTimeOffset before = workspace.UpdatedUtc;

        // Starts as true so that the false expected below has to come from the call. The id is
        // checked before anything else takes effect: the time stamp stays as it was and no folder
        // is created.
        bool written = true;
        EXPECT_NO_THROW(written = service.SaveWorkspace(workspace));

        EXPECT_FALSE(written);
        EXPECT_EQ(before.UtcTicks(), workspace.UpdatedUtc.UtcTicks());
        EXPECT_FALSE(FileSystem::DirectoryExists(AppPaths::WorkspacesFolder()));
        EXPECT_EQ(std::vector<std::string>{row.expectedLine}, LogLines());
    }
}

TEST_F(PersistenceServiceTest, SavingStampsTheTimeAndLeavesNoTemporaryFile) {
    const DateTimeOffset now = DateTimeOffset::FromUtcTicks(638'725'410'123'450'000);
    const SimClock::VirtualTime time(now);
    Workspace workspace = MakeWorkspace("abc", "First");
    EXPECT_TRUE(service.SaveWorkspace(workspace));
    workspace.Name = "Second";
    SimClock::Advance(1500);
    service.SaveWorkspace(workspace);

    // A tick is 100 ns, so 1500 ms are 1500 * 10'000 = 15'000'000 ticks and the expected value is
    // 638'725'410'138'450'000. The stamp is that of the second save, and it appears both in the
    // caller's object and in the file.
    const DateTimeOffset expected = DateTimeOffset::FromUtcTicks(now.UtcTicks() + 1500 * 10'000);
    EXPECT_EQ(expected.ClockTicks(), workspace.UpdatedUtc.ClockTicks());
    EXPECT_EQ(0, workspace.UpdatedUtc.OffsetMinutes());
    const std::optional<Workspace> loaded = service.LoadWorkspace("abc");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(OptString("Second"), loaded->Name);
    EXPECT_EQ(expected.ClockTicks(), loaded->UpdatedUtc.ClockTicks());
    EXPECT_EQ(std::vector<std::string>{"abc.json"}, FolderNames(AppPaths::WorkspacesFolder()));
}

// Saving writes the text to the target name plus .tmp and then swaps it in with Replace. If the
// swap fails, the target is untouched and still loads as the old workspace.
TEST_F(PersistenceServiceTest, AFailingReplaceKeepsTheOldTargetAndLeavesTheNewTextInTheTemporaryFile) {
    Workspace workspace = MakeWorkspace("abc", "Old");
    service.SaveWorkspace(workspace);
    const std::string target = AppPaths::WorkspaceFile("abc");
    const std::string oldText = FileSystem::ReadAllBytes(target);

    workspace.Name = "New";
    {
        // The inner block ends the failure before the files are examined and the save is repeated.
        const SimFileSystem::Failure replaceFails(SimFileOperation::Replace, "abc.json");
        EXPECT_THROW(service.SaveWorkspace(workspace), IOException);
    }

    EXPECT_EQ(oldText, FileSystem::ReadAllBytes(target));
    // The caller's object serializes to exactly the text in the temporary file, so it keeps the
    // new UpdatedUtc even though the save threw.
    EXPECT_EQ(AppJsonContext::SerializeWorkspace(workspace), FileSystem::ReadAllBytes(target + ".tmp"));
    EXPECT_EQ(OptString("Old"), service.LoadWorkspace("abc")->Name);

    // A repeated save copes with the leftover temporary file and uses it up, so just the target
    // remains.
    service.SaveWorkspace(workspace);
    EXPECT_EQ(OptString("New"), service.LoadWorkspace("abc")->Name);
    EXPECT_EQ(std::vector<std::string>{"abc.json"}, FolderNames(AppPaths::WorkspacesFolder()));
}

TEST_F(PersistenceServiceTest, AFailingFirstMoveLeavesNoTarget) {
    Workspace workspace = MakeWorkspace("abc", "New");
    {
        // Without an existing target the last step is MoveNoOverwrite instead of Replace, so this
        // failure needs a first save. Whatever the save leaves behind must not be listed as a
        // workspace.
        const SimFileSystem::Failure moveFails(SimFileOperation::MoveNoOverwrite, "abc.json");
        EXPECT_THROW(service.SaveWorkspace(workspace), IOException);
    }
    EXPECT_FALSE(FileSystem::FileExists(AppPaths::WorkspaceFile("abc")));
    EXPECT_FALSE(service.LoadWorkspace("abc").has_value());
    EXPECT_EQ(0u, service.LoadAllWorkspaces().size());
}

}  // namespace
}  // namespace quorvane
