/*
 * Inspects the built tracker program and the files beside it as data, without running it. The
 * fixture loads the program for its resources and lets Windows find the manifest and icons, while
 * other tests read raw bytes and walk the PE and icon layouts by hand. One directory reader serves
 * both the icon group and the .ico file, so both are held to the same list of sizes. The readers
 * return an empty list when the leading header does not fit, which the tests' own checks then
 * report.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/UniqueHandle.h"
#include "support/win/WinTest.h"

namespace quorvane {
namespace {

using UniqueModule = UniqueHandle<NullableHandleTraits<::HMODULE, &::FreeLibrary>>;

// Order counts as well as content: the sizes read are compared with this list element by element.
const std::vector<int> IconSizes{16, 24, 32, 48, 64, 128, 256};

// The tracker and its icon file as the build placed them beside this program.
std::filesystem::path TrackerPath() { return wintest::OwnFolder() / L"Quorvane.Tracker.exe"; }

// A file that cannot be opened yields an empty vector rather than an error, so callers must check
// what they got.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sizes and bit depths an icon directory lists, in the layout both the
// .ico file and the group resource share (the file's entries are 16 bytes,
// the resource's 14).
struct IconEntry {
    // Taken from the width byte alone; the directory's height is not read.
    int size;
    int bitCount;
    std::uint32_t bytes;
    // In an .ico file, the image's offset from the start of the file; in a group resource, the id
    // of its RT_ICON resource.
    std::uint32_t offsetOrId;
};

// Reads little-endian, byte by byte, so p needs no alignment: 34 12 gives 0x1234. The caller must
// make sure the bytes are there.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The upper half is widened before the shift; as a promoted signed int, a value from 0x8000 up
// would not fit.
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (static_cast<std::uint32_t>(U16(p + 2)) << 16); }

std::vector<IconEntry> ReadIconDirectory(const std::uint8_t* data, std::size_t size, std::size_t entrySize) {
    std::vector<IconEntry> entries;
    // The six-byte header holds a reserved zero, the type (1 for icons) and the image count.
    if (size < 6 || U16(data) != 0 || U16(data + 2) != 1) return entries;
    const int count = U16(data + 4);
    // A count that promises more than the data holds is cut short: seven 14-byte entries need 6 +
    // 98 = 104 bytes, so 103 bytes yield six.
    for (int i = 0; i < count && 6 + (i + 1) * entrySize <= size; ++i) {
        const std::uint8_t* entry = data + 6 + i * entrySize;
        // Both layouts agree up to byte 12, where the file has a four-byte offset and the resource
        // a two-byte id.
        const std::uint32_t last = entrySize == 16 ? U32(entry + 12) : U16(entry + 12);
        // One byte cannot hold 256, so a stored width of 0 stands for it.
        entries.push_back({entry[0] == 0 ? 256 : entry[0], U16(entry + 6), U32(entry + 8), last});
    }
    return entries;
}

std::vector<int> SizesOf(const std::vector<IconEntry>& entries) {
    std::vector<int> sizes;
    for (const IconEntry& entry : entries) sizes.push_back(entry.size);
    return sizes;
}

class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded as data, the program's code does not run and its imports are not resolved, yet
        // its resources can be found.
        module_.reset(::LoadLibraryExW(TrackerPath().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(module_) << "cannot load " << TrackerPath().string() << ": " << ::GetLastError();
    }

    // Copies the resource's bytes, or returns an empty string when type and id match nothing. The
    // locked memory belongs to the module and needs no freeing.
    std::string Resource(LPCWSTR type, int id) const {
        HRSRC found = ::FindResourceW(module_.get(), MAKEINTRESOURCEW(id), type);
        if (found == nullptr) return {};
        const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module_.get(), found)));
        return data == nullptr ? std::string() : std::string(data, ::SizeofResource(module_.get(), found));
    }

    UniqueModule module_;
};

TEST_F(ExecutableResources, ManifestDeclaresInvokerPerMonitorV2AndWindows10) {
    const std::string manifest = Resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    const struct {
        const char* name;
        const char* fragment;
    } rows[] = {
        {"identity", R"(name="Quorvane.Tracker" version="1.0.0.0")"},
        {"execution level", R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"},
        {"dpi awareness", ">PerMonitorV2</dpiAwareness>"},
        {"older dpi declaration", ">true/pm</dpiAware>"},
        {"windows 10 and 11", R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A plain text search: spacing and quotes must match too, so reformatting the manifest can
        // fail this without changing its meaning.
        EXPECT_NE(manifest.find(row.fragment), std::string::npos) << manifest;
    }
}

TEST_F(ExecutableResources, IconGroupHoldsSevenThirtyTwoBitImages) {
    const std::string group = Resource(RT_GROUP_ICON, 1);
    const auto entries = ReadIconDirectory(reinterpret_cast<const std::uint8_t*>(group.data()), group.size(), 14);
    EXPECT_EQ(SizesOf(entries), IconSizes);
    for (const IconEntry& entry : entries) {
        SCOPED_TRACE(entry.size);
        EXPECT_EQ(entry.bitCount, 32);
        // The group lists only ids; each image is a resource of its own, whose real size must
        // equal the listed one.
        const std::string image = Resource(RT_ICON, static_cast<int>(entry.offsetOrId));
        ASSERT_EQ(image.size(), entry.bytes);
    }
    // Loaded without LR_SHARED, the icon has to be destroyed by its owner.
    const UniqueIcon big(static_cast<HICON>(::LoadImageW(module_.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 256, 256, 0)));
    EXPECT_TRUE(big);
}

TEST_F(ExecutableResources, VersionNamesTheProduct) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(TrackerPath().c_str(), &ignored);
    ASSERT_NE(size, 0u);
    std::vector<std::uint8_t> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(TrackerPath().c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\" selects the fixed block. The pointers returned here and below lead into info,
    // which must outlive them.
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half packs two 16-bit numbers: 0x00010000 is 1 and 0, so both halves together read
    // 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);

    const struct {
        const wchar_t* key;
        std::wstring expected;
    } rows[] = {
        {L"ProductVersion", L"1.0.0"},
        {L"ProductName", L"Quorvane"},
        {L"FileDescription", L"Quorvane.Tracker"},
        {L"FileVersion", L"1.0.0.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::filesystem::path(row.key).string());
        wchar_t* value = nullptr;
        // The string table is named by language and code page: 0409 is US English and 04b0 is
        // 1200, Unicode.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + row.key;
        ASSERT_TRUE(::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::filesystem::path(value).string(), std::filesystem::path(row.expected).string());
    }
}

// One entry of a PE's section table, its name read from the COFF string table when
// it is longer than eight characters ("/offset").
struct Section {
    std::string name;
    std::uint32_t fileOffset;
    // The raw size is rounded up to the file alignment, so the content may end before it.
    std::uint32_t fileSize;
};

std::vector<Section> ReadSections(const std::vector<std::uint8_t>& bytes) {
    std::vector<Section> sections;
    if (bytes.size() < 0x40) return sections;
    // The field at 0x3c locates the PE signature; the 20-byte COFF header starts four bytes after
    // it.
    const std::size_t header = U32(bytes.data() + 0x3c) + 4;
    if (header + 20 > bytes.size()) return sections;
    const int count = U16(bytes.data() + header + 2);
    // The string table follows the symbol table directly, at 18 bytes a symbol: symbols at 4096
    // and ten of them put it at 4276.
    const std::size_t strings = U32(bytes.data() + header + 8) + std::size_t{18} * U32(bytes.data() + header + 12);
    // The section table starts behind the optional header, whose length the COFF header gives;
    // with 240 bytes that is header + 260.
    const std::size_t table = header + 20 + U16(bytes.data() + header + 16);
    for (int i = 0; i < count && table + (i + 1) * 40 <= bytes.size(); ++i) {
        const std::uint8_t* entry = bytes.data() + table + i * 40;
        // A name of exactly eight characters has no terminator, hence the bounded length.
        std::string name(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), 8));
        if (name.size() > 1 && name[0] == '/') {
            // Offsets include the table's own four-byte length field, so "/4" is its first name.
            // An offset past the end leaves the name empty but keeps the section.
            const std::size_t at = strings + std::stoul(name.substr(1));
            name = at < bytes.size()
                       ? std::string(reinterpret_cast<const char*>(bytes.data() + at),
                                     strnlen(reinterpret_cast<const char*>(bytes.data() + at), bytes.size() - at))
                       : std::string();
        }
        sections.push_back({name, U32(entry + 20), U32(entry + 16)});
    }
    return sections;
}

std::vector<std::string> SectionNames(const std::vector<Section>& sections) {
    std::vector<std::string> names;
    for (const Section& section : sections) names.push_back(section.name);
    return names;
}

// The CRC-32 that a debug link carries of its file.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // Subtracting the low bit from zero gives a mask of all ones or none, which applies the
        // polynomial without a branch: 1 becomes 0xEDB88320, 2 becomes 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(ExecutableFile, IsAWindowedProgram) {
    const std::vector<std::uint8_t> bytes = ReadBytes(TrackerPath());
    ASSERT_GT(bytes.size(), 0x40u);
    const std::uint32_t peOffset = U32(bytes.data() + 0x3c);
    // 24 is the signature plus the COFF header, and 70 reaches the end of the two-byte field at
    // 68.
    ASSERT_LT(peOffset + 24 + 70, bytes.size());
    // The subsystem field lies 68 bytes into the optional header.
    EXPECT_EQ(U16(bytes.data() + peOffset + 24 + 68), IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Wine maps every section into the process: the symbols belong in the file beside it.
TEST(ExecutableFile, CarriesNoSymbolsButLinksToTheFileBesideThatHoldsThem) {
    const std::vector<std::uint8_t> tracker = ReadBytes(TrackerPath());
    const std::vector<Section> sections = ReadSections(tracker);
    ASSERT_FALSE(sections.empty());
    // Names such as ".debug_info" exceed eight characters, so this check relies on ReadSections
    // having resolved them; unresolved, they would read "/4" and slip by.
    for (const Section& section : sections) EXPECT_FALSE(section.name.starts_with(".debug")) << section.name;

    const auto link = std::find_if(sections.begin(), sections.end(),
                                   [](const Section& section) { return section.name == ".gnu_debuglink"; });
    ASSERT_NE(link, sections.end()) << ::testing::PrintToString(SectionNames(sections));
    ASSERT_LE(std::size_t{link->fileOffset} + link->fileSize, tracker.size());
    const char* linked = reinterpret_cast<const char*>(tracker.data() + link->fileOffset);
    const std::string name(linked, strnlen(linked, link->fileSize));
    EXPECT_EQ(name, "Quorvane.Tracker.debug");

    // The file name, its terminator and padding to four bytes, then the CRC-32 of the file.
    const std::size_t crcAt = (name.size() + 1 + 3) / 4 * 4;
    ASSERT_LE(crcAt + 4, link->fileSize);
    const std::vector<std::uint8_t> symbols = ReadBytes(wintest::OwnFolder() / L"Quorvane.Tracker.debug");
    // The checksum ties the pair together: a symbol file from a different build could have the
    // right name but would not match.
    EXPECT_EQ(U32(tracker.data() + link->fileOffset + crcAt), Crc32(symbols));
    const std::vector<std::string> symbolSections = SectionNames(ReadSections(symbols));
    EXPECT_NE(std::find(symbolSections.begin(), symbolSections.end(), ".debug_info"), symbolSections.end())
        << ::testing::PrintToString(symbolSections);
}

TEST(IconFileBesideTracker, HoldsTheSameSevenImagesAndLoads) {
    const std::filesystem::path icon = wintest::OwnFolder() / L"quorvane.ico";
    const std::vector<std::uint8_t> bytes = ReadBytes(icon);
    const auto entries = ReadIconDirectory(bytes.data(), bytes.size(), 16);
    EXPECT_EQ(SizesOf(entries), IconSizes);
    for (const IconEntry& entry : entries) {
        SCOPED_TRACE(entry.size);
        EXPECT_EQ(entry.bitCount, 32);
        // Keeps the header reads below inside the file, provided the image is at least a header
        // long.
        ASSERT_LE(static_cast<std::size_t>(entry.offsetOrId) + entry.bytes, bytes.size());
        // A 32-bit DIB image: its header names the size (height doubled for the mask).
        const std::uint8_t* header = bytes.data() + entry.offsetOrId;
        // 40 is the length of a BITMAPINFOHEADER, so an image stored as PNG fails here, even at
        // 256 pixels.
        EXPECT_EQ(U32(header), 40u);
        EXPECT_EQ(static_cast<int>(U32(header + 4)), entry.size);
        EXPECT_EQ(static_cast<int>(U32(header + 8)), entry.size * 2);
        EXPECT_EQ(U16(header + 14), 32);
    }
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const UniqueIcon loaded(
            static_cast<HICON>(::LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
        EXPECT_TRUE(loaded);
    }
}

}  // namespace
}  // namespace quorvane
