/*
 * Supplies the user texts in Italian or English and fills values into them. Configure settles a
 * single flag, from the setting or from the system's UI language; T reads that flag and hands back
 * either the Italian key itself or its English text from the table. The table and its index are
 * built on first use and are not changed afterwards, so views and pointers into them stay valid
 * until the statics are destroyed. Format does no lookup: it works on the pattern it is given, so
 * a text has to be translated before its placeholders are filled.
 */
#include "core/localization/Strings.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/platform/SystemInfo.h"

namespace quorvane {

namespace {

using Row = std::pair<std::string, std::string>;

// The editor's rows come first, then the tracker's; the order is the table's own.
const std::vector<Row>& Rows() {
    // The first text of a row is compared byte for byte, so accents, the ellipsis, double spaces
    // and letter case all count: "Attivo" and "attivo" are separate rows. Changing an Italian text
    // at its place of use without changing it here makes T fall back to Italian. Both texts of a
    // row need the same placeholder numbers, though their order may differ, because Format fills
    // by number in either language.
    static const std::vector<Row> rows = {
        {"Spazi di lavoro", "Workspaces"},
        {"Cattura, organizza e ripristina le tue sessioni", "Capture, organise and restore your sessions"},
        {"Sistema", "System"},
        {"Chiaro", "Light"},
        {"Scuro", "Dark"},
        {"Italiano", "Italian"},
        {"Inglese", "English"},
        {"Lingua", "Language"},
        {"Tema", "Theme"},
        {"Ripristina automaticamente al login", "Restore automatically at login"},
        {"Auto-switch in base ai monitor (dock/undock)", "Auto-switch by monitor setup (dock/undock)"},
        {"Cattura continua (aggiorna la sessione attiva)", "Continuous capture (updates the active session)"},
        {"Attivo", "On"},
        {"Disattivo", "Off"},
        {"Attiva", "On"},
        {"Disattiva", "Off"},
        {"App escluse dalla cattura", "Apps excluded from capture"},
        {"Le finestre di questi eseguibili non vengono catturate né ripristinate. Indica il nome del file, es. "
         "chrome.exe.",
         "Windows of these executables are neither captured nor restored. Enter the file name, e.g. chrome.exe."},
        {"es. chrome.exe", "e.g. chrome.exe"},
        {"Aggiungi", "Add"},
        {"Rimuovi", "Remove"},
        {"Nessuna app esclusa.", "No excluded apps."},
        {"'{0}' è già nella lista.", "'{0}' is already in the list."},
        {"'{0}' sarà esclusa dalle catture.", "'{0}' will be excluded from captures."},
        {"'{0}' non sarà più esclusa.", "'{0}' will no longer be excluded."},
        {"Guida", "Guide"},
        {"Apri la guida completa online", "Open the full guide online"},
        {"Cattura", "Capture"},
        {"salva la disposizione attuale delle finestre come nuova sessione.",
         "saves the current window layout as a new session."},
        {"Ripristina", "Restore"},
        {"riapre e riposiziona una sessione salvata riusando le finestre già aperte (niente doppioni); le app non più "
         "installate vengono saltate.",
         "reopens and repositions a saved session, reusing windows already open (no duplicates); apps no longer "
         "installed are skipped."},
        {"Imposta attiva", "Set active"},
        {"sceglie la sessione ripristinata automaticamente all'avvio (login) e aggiornata dalla cattura continua.",
         "chooses the session restored automatically at startup (login) and updated by continuous capture."},
        {"auto-switch al cambio configurazione monitor (dock/undock), hotkey globali Ctrl+Alt+1–9, cattura continua.",
         "auto-switch when the monitor setup changes (dock/undock), global shortcuts Ctrl+Alt+1–9, continuous "
         "capture."},
        {"App escluse", "Excluded apps"},
        {"elenca gli eseguibili da ignorare durante la cattura.", "lists the executables to ignore when capturing."},
        {"Sessioni", "Sessions"},
        {"Cattura la disposizione attuale delle finestre in una nuova sessione",
         "Capture the current window layout into a new session"},
        {"Seleziona una sessione", "Select a session"},
        {"Nome della sessione", "Session name"},
        {"Rinomina", "Rename"},
        {"Ricattura", "Recapture"},
        {"Ricattura la sessione corrente", "Recapture the current session"},
        {"Elimina", "Delete"},
        {"Riapri e riposiziona le finestre di questa sessione (riusa quelle già aperte)",
         "Reopen and reposition the windows of this session (reuses those already open)"},
        {"Rendi questa la sessione attiva (auto-restore al login e cattura continua)",
         "Make this the active session (auto-restore at login and continuous capture)"},
        {"Scorciatoia globale:", "Global shortcut:"},
        {"Nessuna", "None"},
        {"Finestre catturate", "Captured windows"},
        {"{0} finestre • agg. {1}", "{0} windows • upd. {1}"},
        {"{0} sessioni salvate.", "{0} saved sessions."},
        {"Tema aggiornato.", "Theme updated."},
        {"Lingua aggiornata: riapri Quorvane per applicarla ovunque.",
         "Language updated: reopen Quorvane to apply it everywhere."},
        {"Rinominata in '{0}'.", "Renamed to '{0}'."},
        {"'{0}' è ora la sessione attiva.", "'{0}' is now the active session."},
        {"Ripristino '{0}' in corso…", "Restoring '{0}'…"},
        {"Ripristinata '{0}': {1}.", "Restored '{0}': {1}."},
        {"Catturata '{0}' ({1} finestre).", "Captured '{0}' ({1} windows)."},
        {"Ricatturata '{0}' ({1} finestre).", "Recaptured '{0}' ({1} windows)."},
        {"Eliminata '{0}'.", "Deleted '{0}'."},
        {"Avvio automatico: {0}", "Automatic startup: {0}"},
        {"Auto-switch in base ai monitor: {0}", "Monitor-based auto-switch: {0}"},
        {"Cattura continua: {0}", "Continuous capture: {0}"},
        {"attivo", "on"},
        {"disattivo", "off"},
        {"attiva — aggiornerà a breve la sessione attiva", "on — it will update the active session shortly"},
        {"Scorciatoia rimossa.", "Shortcut removed."},
        {"Scorciatoia Ctrl+Alt+{0} assegnata a '{1}'.", "Shortcut Ctrl+Alt+{0} assigned to '{1}'."},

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
    };
    return rows;
}

// Index from Italian text to English text that copies neither: the keys are views of the row's
// first string and the values point at its second. This holds only while the vector in Rows stays
// unmodified.
const std::unordered_map<std::string_view, const std::string*>& EnglishByKey() {
    static const auto table = [] {
        // The call to Rows below finishes building the rows before this index is complete, so at
        // exit the index is destroyed first and does not outlive the strings it refers to.
        std::unordered_map<std::string_view, const std::string*> map;
        // emplace leaves an existing key alone, so if two rows share an Italian text the earlier
        // one wins.
        for (const Row& row : Rows()) map.emplace(row.first, &row.second);
        return map;
    }();
    return table;
}

// Written once on the main thread before any other thread exists; read without a lock.
bool englishChosen = false;

// A Windows language identifier holds the primary language in its low ten bits and the regional
// variant above them. Masking makes every Italian variant match: 0x0410 (Italy) and 0x0810
// (Switzerland) both give 0x10, while 0x0409 (US English) gives 0x09.
constexpr std::uint16_t PrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t PrimaryLanguageItalian = 0x10;

}  // namespace

void Strings::Configure(AppLanguage language) {
    switch (language) {
        case AppLanguage::Italian:
            englishChosen = false;
            break;
        case AppLanguage::English:
            englishChosen = true;
            break;
        // Any value other than the two explicit languages follows the system, including one that
        // names no enumerator.
        default:
            englishChosen = !SystemPrefersItalian();
            break;
    }
}

// The result may be the argument itself, when Italian is chosen or the table has no such key. A
// caller that passes a temporary, such as a string literal converted on the spot, must therefore
// use or copy the result within the same full expression.
const std::string& Strings::T(const std::string& key) {
    if (!englishChosen) return key;
    const auto& table = EnglishByKey();
    const auto found = table.find(key);
    // A text without a row shows up in Italian rather than failing, so a forgotten translation
    // stays readable.
    return found == table.end() ? key : *found->second;
}

bool Strings::SystemPrefersItalian() {
    const std::optional<std::uint16_t> language = GetUserDefaultUILanguage();
    // When the system reports no language the answer is false, which makes Configure choose
    // English.
    return language && (*language & PrimaryLanguageMask) == PrimaryLanguageItalian;
}

std::optional<std::uint16_t> Strings::GetUserDefaultUILanguage() { return SystemInfo::GetUserDefaultUILanguage(); }

// A placeholder whose index has no value stays as written.
std::string Strings::Format(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // One pass from left to right, appending to a new string. Inserted values are not scanned
    // again, so a session named "{1}" appears literally and cannot pull in another value.
    std::string result;
    // Only an estimate of 16 bytes per value; longer values just make the string grow.
    result.reserve(pattern.size() + 16 * values.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Recognises exactly one digit between braces. "{10}" fails the test because its third
        // character is '0', and it is copied as written. The length check comes before the reads
        // of the two following characters, so a pattern ending in "{" or "{0" is not read past its
        // end.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
            pattern[i + 2] == '}') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < values.size()) {
                result += *(values.begin() + index);
                // Skips the digit and the closing brace; the loop's own increment skips the
                // opening one. With the values "3" and "Casa", "Ctrl+Alt+{0} '{1}'" becomes
                // "Ctrl+Alt+3 'Casa'".
                i += 2;
                continue;
            }
        }
        // Copies single bytes, which is harmless to UTF-8: the bytes of a multi-byte character are
        // all above 0x7F and cannot be mistaken for a brace or digit.
        result += pattern[i];
    }
    return result;
}

bool Strings::EnglishChosen() { return englishChosen; }

// Counts rows, not distinct keys, so a repeated Italian text would count twice.
std::size_t Strings::RowCount() { return Rows().size(); }

}  // namespace quorvane
