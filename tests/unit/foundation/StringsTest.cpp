/*
 * Checks the text table, the choice of language and the filling of placeholders. The Italian text
 * is itself the lookup key, so Italian returns the key and English returns the translation from
 * the table. Configure sets a language shared by the whole program, either chosen directly or
 * derived from the system's UI language, which the tests replace with UiLanguage objects. Format
 * works separately from that state, which is why its test needs no fixture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/localization/Strings.h"
#include "platform/sim/core/SimSystem.h"

namespace quorvane {
namespace {

class StringsTest : public ::testing::Test {
protected:
    // The language outlives a test, so it is set back to Italian, or the next test would depend on
    // which one ran before it.
    void TearDown() override { Strings::Configure(AppLanguage::Italian); }
};

// Adding or removing a table row means changing this number as well.
TEST_F(StringsTest, TheTableHoldsAllRows) { EXPECT_EQ(84u, Strings::RowCount()); }

TEST_F(StringsTest, EnglishGivesTheRowTextsOfTheProgram) {
    struct Row {
        std::string key;
        std::string english;
    };
    // Keys differing only in case, such as "Attivo" and "attivo", are separate rows. Several keys
    // may share one translation ("Attivo" and "Attiva" both give "On"), so a text cannot be traced
    // back to its key.
    const std::vector<Row> rows = {
        {"riposizionate={0} lanciate={1} saltate={2} fallite={3}",
         "repositioned={0} launched={1} skipped={2} failed={3}"},
        {"Cattura sessione attuale", "Capture current session"},
        {"(nessun workspace)", "(no sessions)"},
        {"Ripristina: {0}", "Restore: {0}"},
        {"Apri Editor", "Open Editor"},
        {"Avvio automatico al login", "Start automatically at login"},
        {"Esci", "Exit"},
        {"Sessione {0}", "Session {0}"},
        {"{0}  {1}  ({2} finestre)", "{0}  {1}  ({2} windows)"},
        {"Catturato '{0}' -> {1} ({2} finestre)", "Captured '{0}' -> {1} ({2} windows)"},
        {"Uso: --restore <id|active> [--dry-run]", "Usage: --restore <id|active> [--dry-run]"},
        {"Workspace '{0}' non trovato.", "Session '{0}' not found."},
        {"Restore '{0}' (dryRun={1}): {2}", "Restore '{0}' (dryRun={1}): {2}"},
        {"Avvio automatico abilitato (task={0}).", "Automatic startup enabled (task={0})."},
        {"Avvio automatico disabilitato.", "Automatic startup disabled."},
        {"Comandi: --list | --capture [nome] | --restore <id|active> [--dry-run] | --enable-autostart | "
         "--disable-autostart",
         "Commands: --list | --capture [name] | --restore <id|active> [--dry-run] | --enable-autostart | "
         "--disable-autostart"},
        {"Spazi di lavoro", "Workspaces"},
        {"Attivo", "On"},
        {"Disattivo", "Off"},
        {"Attiva", "On"},
        {"Disattiva", "Off"},
        {"attivo", "on"},
        {"disattivo", "off"},
        {"'{0}' è già nella lista.", "'{0}' is already in the list."},
        {"auto-switch al cambio configurazione monitor (dock/undock), hotkey globali Ctrl+Alt+1–9, cattura continua.",
         "auto-switch when the monitor setup changes (dock/undock), global shortcuts Ctrl+Alt+1–9, continuous "
         "capture."},
        {"{0} finestre • agg. {1}", "{0} windows • upd. {1}"},
        {"Ripristino '{0}' in corso…", "Restoring '{0}'…"},
        {"attiva — aggiornerà a breve la sessione attiva", "on — it will update the active session shortly"},
        {"Scorciatoia Ctrl+Alt+{0} assegnata a '{1}'.", "Shortcut Ctrl+Alt+{0} assigned to '{1}'."},
    };
    Strings::Configure(AppLanguage::English);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.english, Strings::T(row.key));
    }
    Strings::Configure(AppLanguage::Italian);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.key, Strings::T(row.key));
    }
}

// An unknown key comes back as a reference to the caller's own string, not a copy. The result is
// therefore valid only as long as the key, and one obtained from a temporary string must be copied
// to be kept. Matching is exact: a different case or a trailing space is enough to miss.
TEST_F(StringsTest, AKeyOutsideTheTablePassesThroughAsTheSameObject) {
    Strings::Configure(AppLanguage::English);
    const std::vector<std::string> keys = {"Non in tabella", "esci", "Esci ", "ESCI", ""};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const std::string& text = Strings::T(key);
        EXPECT_EQ(key, text);
        EXPECT_EQ(&key, &text);
    }
}

TEST_F(StringsTest, SystemLanguageFollowsThePrimaryLanguageOfTheUiLanguage) {
    struct Row {
        const char* name;
        std::optional<std::uint16_t> uiLanguage;
        bool english;
    };
    // The primary language is the low ten bits: 0x0410 and 0x0810 both give 0x010, Italian,
    // whatever the region. Masking with eight bits would wrongly turn 0x0110 into 0x10. Every
    // other language, and a failed query, leads to English.
    const std::vector<Row> rows = {
        {"Italian (Italy)", 0x0410, false},
        {"Italian (Switzerland)", 0x0810, false},
        {"Italian without region", 0x0010, false},
        {"English (United States)", 0x0409, true},
        {"German (Switzerland)", 0x0807, true},
        // Bits 8 and 9 belong to the primary language too.
        {"primary language 0x110", 0x0110, true},
        {"query fails", std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SimSystem::UiLanguage language(row.uiLanguage);
        EXPECT_EQ(!row.english, Strings::SystemPrefersItalian());
        Strings::Configure(AppLanguage::System);
        EXPECT_EQ(row.english, Strings::EnglishChosen());
        EXPECT_EQ(row.english ? "Exit" : "Esci", Strings::T("Esci"));
        // A value outside the named languages, as damaged settings might hold, gives the same
        // answer as System.
        Strings::Configure(static_cast<AppLanguage>(7));
        EXPECT_EQ(row.english, Strings::EnglishChosen());
    }
}

// Each time the system reports the opposite of the chosen language, so a choice that still
// consulted the system would fail. The second override takes over while the first is still alive.
TEST_F(StringsTest, AChosenLanguageIgnoresTheSystem) {
    const SimSystem::UiLanguage italianSystem(0x0410);
    Strings::Configure(AppLanguage::English);
    EXPECT_TRUE(Strings::EnglishChosen());
    const SimSystem::UiLanguage englishSystem(0x0409);
    Strings::Configure(AppLanguage::Italian);
    EXPECT_FALSE(Strings::EnglishChosen());
}

TEST(StringsFormat, FillsPlaceholdersPositionally) {
    struct Row {
        const char* name;
        std::string pattern;
        std::vector<std::string> values;
        std::string expected;
    };
    // The pattern is read once, and inserted values are not scanned: "{0}{1}" with "{1}" and "x"
    // gives "{1}x", where a second pass would give "xx". Placeholders without a value and unclosed
    // braces stay as written.
    const std::vector<Row> rows = {
        {"restore report",
         "riposizionate={0} lanciate={1} saltate={2} fallite={3}",
         {"3", "1", "0", "2"},
         "riposizionate=3 lanciate=1 saltate=0 fallite=2"},
        {"out of order and repeated", "{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"values with braces are not read again", "{0}{1}", {"{1}", "x"}, "{1}x"},
        {"index without a value stays", "{0} {2}", {"a"}, "a {2}"},
        {"tenth placeholder", "{9}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
        {"unclosed brace", "{0", {"a"}, "{0"},
        {"empty value", "'{0}'", {""}, "''"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The views point into row.values, which lives through the whole loop pass.
        std::vector<std::string_view> views(row.values.begin(), row.values.end());
        std::string result;
        // The braced argument list has a length fixed in the source, so each value count needs its
        // own call. The default branch reads views[9]: a new row must have 1, 2, 4 or 10 values,
        // or bring its own case.
        switch (views.size()) {
            case 1:
                result = Strings::Format(row.pattern, {views[0]});
                break;
            case 2:
                result = Strings::Format(row.pattern, {views[0], views[1]});
                break;
            case 4:
                result = Strings::Format(row.pattern, {views[0], views[1], views[2], views[3]});
                break;
            default:
                result = Strings::Format(row.pattern, {views[0], views[1], views[2], views[3], views[4], views[5],
                                                       views[6], views[7], views[8], views[9]});
        }
        EXPECT_EQ(row.expected, result);
    }
}

}  // namespace
}  // namespace quorvane
