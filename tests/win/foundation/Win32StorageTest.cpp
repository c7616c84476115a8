/*
 * Runs the storage and log code against real files and checks what is left on disk when Windows
 * sharing rules, byte order marks or folder links come into play. The sharing tests follow one
 * pattern: hold a second handle in an inner block, call the service, then read the files back.
 * Leaving the block closes that handle, so the code after it sees the file free again. The
 * expected bytes and log lines are compared as text, not through the service alone.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/models/AppJsonContext.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/services/PersistenceService.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "support/win/WinTempDataRoot.h"

namespace quorvane {
namespace {

class Win32Storage : public wintest::WinTempDataRoot {
protected:
    // The share flags state what other openers may do while the returned handle lives; 0 refuses
    // them reading, writing and deleting alike.
    static UniqueKernelHandle Hold(const std::string& path, DWORD share) {
        return wintest::OpenExisting(wintest::Wide(path), GENERIC_READ, share);
    }

    static Workspace MakeWorkspace(const std::string& id, const std::string& name) {
        Workspace workspace;
        workspace.Id = id;
        workspace.Name = name;
        return workspace;
    }

    PersistenceService service;
};

TEST_F(Win32Storage, AReplaceThatCannotDeleteTheTargetKeepsItAndLeavesTheNewTextInTheTemporaryFile) {
    Workspace workspace = MakeWorkspace("abc", "Old");
    service.SaveWorkspace(workspace);
    const std::string target = AppPaths::WorkspaceFile("abc");
    const std::string oldText = FileSystem::ReadAllBytes(target);

    workspace.Name = "New";
    {
        // FILE_SHARE_DELETE is left out: others may still read and write the target, but cannot
        // delete it or rename over it, so the save fails only at the replace.
        const UniqueKernelHandle holder = Hold(target, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(holder);
        EXPECT_THROW(service.SaveWorkspace(workspace), IOException);
        EXPECT_EQ(oldText, FileSystem::ReadAllBytes(target));
    }
    EXPECT_EQ(oldText, FileSystem::ReadAllBytes(target));
    // The new text is complete in the temporary file, so the failed save lost neither version.
    EXPECT_EQ(AppJsonContext::SerializeWorkspace(workspace), FileSystem::ReadAllBytes(target + ".tmp"));

    // With the holder gone the same save succeeds, and the leftover temporary file neither blocks
    // it nor outlives it.
    service.SaveWorkspace(workspace);
    EXPECT_EQ(OptString("New"), service.LoadWorkspace("abc")->Name);
    EXPECT_FALSE(FileSystem::FileExists(target + ".tmp"));
}

TEST_F(Win32Storage, FilesWithAnyByteOrderMarkLoadTheSameWorkspace) {
    // Mixes two-byte characters with a four-byte one, U+1F600, which UTF-16 stores as the
    // surrogate pair D83D DE00.
    const std::string name = "Caff\xC3\xA8 \xD0\x96 \xF0\x9F\x98\x80";
    const std::string document = "{\"id\": \"abc\", \"name\": \"" + name + "\"}";
    const std::u16string units = Text::ToUtf16(document);
    // Puts the mark first, then splits each unit by hand: the opening brace, 0x007B, becomes 00 7B
    // in big-endian and 7B 00 in little-endian order.
    auto utf16 = [&](bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : units) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    struct Row {
        const char* name;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"UTF-8", document},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + document},
        {"UTF-16 LE", utf16(false)},
        {"UTF-16 BE", utf16(true)},
    };
    FileSystem::CreateDirectories(AppPaths::WorkspacesFolder());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileSystem::WriteAllBytes(AppPaths::WorkspaceFile("abc"), row.bytes);
        const std::optional<Workspace> workspace = service.LoadWorkspace("abc");
        ASSERT_TRUE(workspace.has_value());
        EXPECT_EQ(OptString(name), workspace->Name);
    }
}

TEST_F(Win32Storage, AnotherWritersOpenLogDoesNotStopTheRotation) {
    StartLog();
    // Fills the log to exactly RotationBytes, so the next write is the one that has to rotate it.
    FileSystem::WriteAllBytes(LogPath(), std::string(Log::RotationBytes, 'x'));
    {
        // Another process appending holds the log the way this one does.
        const UniqueKernelHandle other = wintest::OpenExisting(wintest::Wide(LogPath()), FILE_APPEND_DATA,
                                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_TRUE(other);
        // Windows lets an open file be renamed only if its other handles share deletion, which
        // this one does.
        Log::Write("INFO", "rotated");
    }
    // The old log kept its exact size, so the new line was not appended to it before the rotation.
    EXPECT_EQ(Log::RotationBytes, FileSystem::FileSize(LogPath() + ".1"));
    EXPECT_NE(std::string::npos, LogText().find("[INFO] rotated\r\n"));
}

TEST_F(Win32Storage, ALogHeldWithoutSharingLosesTheLineSilently) {
    StartLog();
    Log::Write("INFO", "first");
    {
        // Sharing nothing makes any other open for writing fail, so the next write has to drop its
        // line without throwing.
        const UniqueKernelHandle holder = Hold(LogPath(), 0);
        ASSERT_TRUE(holder);
        EXPECT_NO_THROW(Log::Write("INFO", "lost"));
    }
    // Logging resumes once the holder is gone, and the dropped line is not queued for later.
    Log::Write("INFO", "after");
    const std::string text = LogText();
    EXPECT_NE(std::string::npos, text.find("first"));
    EXPECT_EQ(std::string::npos, text.find("lost"));
    EXPECT_NE(std::string::npos, text.find("after"));
}

TEST_F(Win32Storage, ErrorLinesNameTheClassAsTheCompilerOfThisBuildSpellsIt) {
    StartLog();
    Log::Error("Lettura", IOException("x"));
    // Here the type is known only through the exception_ptr, and std::invalid_argument is logged
    // without its namespace.
    Log::Error("Lettura", std::make_exception_ptr(std::invalid_argument("y")));
    const std::string text = LogText();
    EXPECT_NE(std::string::npos, text.find("[ERROR] Lettura :: IOException: x\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("[ERROR] Lettura :: invalid_argument: y\r\n")) << text;
}

TEST_F(Win32Storage, IoErrorsCarryTheSystemMessageAndThePath) {
    const std::string missing = FileSystem::Join(AppPaths::Root(), "missing.json");
    try {
        FileSystem::ReadAllBytes(missing);
        FAIL() << "no error";
    } catch (const IOException& e) {
        const std::string message = e.what();
        EXPECT_NE(std::string::npos, message.find(missing)) << message;
        // System message texts usually end in a line break, which would split a log entry in two.
        EXPECT_EQ(std::string::npos, message.find('\r')) << message;
        EXPECT_GT(message.size(), missing.size() + 6) << message;
    }
}

TEST_F(Win32Storage, ListingMarksFolderLinks) {
    FileSystem::CreateDirectories(FileSystem::Join(AppPaths::Root(), "real"));
    const std::wstring link = WideText::FromUtf8(FileSystem::Join(AppPaths::Root(), "link"));
    // The unprivileged flag lets an ordinary account make the link when developer mode is on;
    // elsewhere the call may fail and the test is skipped.
    const bool made =
        ::CreateSymbolicLinkW(link.c_str(), WideText::FromUtf8(FileSystem::Join(AppPaths::Root(), "real")).c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Some systems report success without making the link.
    if (!made || ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "folder links cannot be made here";
    }
    // The loop checks an entry only if it turns up, so these flags catch a listing that omits one.
    bool sawLink = false, sawReal = false;
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(AppPaths::Root())) {
        if (entry.Name == "link") {
            sawLink = true;
            EXPECT_TRUE(entry.IsDirectory);
            // IsDirectory is true for both entries, so IsLink alone tells the link from the real
            // folder.
            EXPECT_TRUE(entry.IsLink());
        }
        if (entry.Name == "real") {
            sawReal = true;
            EXPECT_TRUE(entry.IsDirectory);
            EXPECT_FALSE(entry.IsLink());
        }
    }
    EXPECT_TRUE(sawLink);
    EXPECT_TRUE(sawReal);
}

}  // namespace
}  // namespace quorvane
