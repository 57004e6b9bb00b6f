// The seven language tables of the catalogue and the lookup and filling of
// texts. The source is UTF-8; "—" is the em dash, "…" the single ellipsis.
#include "app/logic/catalogue.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace scanner_app::catalogue {
namespace {

// Translates the program's texts: each language has a constant table of key and text rows, and
// `tr` turns a language code, a key and named values into a finished string. Control runs from
// `tr` to `find_text`, which searches a hash index that `index` builds from `TEXT` on the first
// lookup, and then to `fill`, which puts the values in place of the `{name}` marks. The index
// holds pointers into the tables, not copies, so the tables must keep static storage. Nothing
// changes after the index is built, and no set-up call is needed before the first `tr`.
constexpr Entry NL[] = {
    {"subtitle", "Controleer een stylemap of USB-stick vóór gebruik"},
    {"choose", "MAP OF USB KIEZEN"},
    {"scan", "SCANNEN"},
    {"export_csv", "RAPPORT CSV"},
    {"export_json", "RAPPORT JSON"},
    {"open_folder", "TOON IN VERKENNER"},
    {"clean_library", "MAAK OPGESCHOONDE BIBLIOTHEEK"},
    {"save_choice", "Opslaan"},
    {"folder", "Gekozen map"},
    {"filter", "Filter"},
    {"search", "Zoek in resultaten"},
    {"details", "Details"},
    {"read_only", "ALLEEN-LEZEN — niets wordt verwijderd, verplaatst, hernoemd of aangepast"},
    {"complete_help",
     "Volledig = 3 intro's, 4 variaties en 3 endings. Beperkt kan nog speelbaar zijn."},
    {"free", "Gratis lokaal hulpprogramma — geen account, licentie of internet nodig"},
    {"clean_location",
     "Kies een bestaande doelmap; daarin maakt de scanner een nieuwe bibliotheekmap"},
    {"save_complete", "Alleen volledig"},
    {"save_complete_limited", "Volledig + beperkt"},
    {"save_limited", "Alleen beperkt — controleren"},
    {"destination_inside_source", "Kies een plaats buiten de gescande bronmap."},
    {"copying", "Opgeschoonde bibliotheek maken: {done}/{total}"},
    {"copy_done",
     "Opgeschoonde bibliotheek klaar: {copied} styles gekopieerd, {failed} kopieerfouten.\n\n"
     "{path}"},
    {"copy_error", "De opgeschoonde bibliotheek kon niet worden gemaakt: {error}"},
    {"all", "Alles"},
    {"complete", "Volledig"},
    {"limited", "Beperkt"},
    {"bad", "Beschadigd/onbruikbaar"},
    {"duplicates", "Exacte dubbels"},
    {"variants", "Muzikale varianten"},
    {"usable", "Aanbevolen unieke styles"},
    {"found", "Gevonden"},
    {"readable", "Leesbaar"},
    {"duplicate_copies", "Dubbele kopieën"},
    {"variant_groups", "Variantgroepen"},
    {"status", "Beoordeling"},
    {"name", "Bestandsnaam"},
    {"format", "Formaat"},
    {"tempo", "BPM"},
    {"meter", "Maat"},
    {"intros", "Intro's"},
    {"mains", "Variaties"},
    {"fills", "Fills"},
    {"endings", "Endings"},
    {"casm", "CASM"},
    {"advice", "Advies"},
    {"path", "Pad"},
    {"yes", "Ja"},
    {"no", "Nee"},
    {"exact_duplicate", "Exact dubbel"},
    {"include", "Opnemen"},
    {"choice", "Naar keuze"},
    {"exclude", "Niet opnemen"},
    {"missing", "Ontbrekende onderdelen"},
    {"same_as", "Exact hetzelfde als"},
    {"variants_with", "Muzikale varianten in deze groep"},
    {"error", "Fout"},
    {"ready", "Kies een map of USB-stick om te beginnen."},
    {"counting", "Stylebestanden zoeken…"},
    {"scanning", "Bezig met controleren: {done}/{total}"},
    {"processing", "Scanresultaten verwerken en dubbels vergelijken…"},
    {"done", "Klaar: {total} bestanden gecontroleerd. Niets werd gewijzigd."},
    {"nothing", "Geen ondersteunde stylebestanden gevonden."},
    {"no_styles_notice",
     "Geen stylebestanden in deze map of de submappen ervan. Stylebestanden eindigen op .sty, "
     ".prs, .sst of .bcs: kies de map of USB-stick waarop ze staan."},
    {"select_first", "Kies eerst een map."},
    {"scan_first", "Voer eerst een scan uit."},
    {"saved", "Rapport opgeslagen: {path}"},
    {"save_error", "Rapport kon niet worden opgeslagen: {error}"},
    {"report_inside_source",
     "Kies voor het rapport een plaats buiten de gescande map, en niet op een stylebestand."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Waarom"},
    {"reason_no_notes", "geen noten: de style bevat geen muziek om te spelen"},
    {"reason_no_casm",
     "geen CASM-blok: het keyboard kan met deze style je akkoorden niet volgen (misschien is het "
     "een gewoon MIDI-bestand)"},
    {"reason_no_main", "geen hoofdvariatie: de style heeft geen Main A, B, C of D om te spelen"},
    {"reason_intros_missing", "ontbrekende intro's: {count} van 3"},
    {"reason_mains_missing", "ontbrekende variaties: {count} van 4"},
    {"reason_endings_missing", "ontbrekende endings: {count} van 3"},
    {"reason_not_a_style_file",
     "dit is geen style- of MIDI-bestand, of het begin is beschadigd: kopieer het opnieuw van de "
     "bron"},
    {"reason_invalid_header",
     "de kop van het bestand is beschadigd: kopieer het opnieuw van de bron"},
    {"reason_unsupported_division",
     "het bestand gebruikt een tijdinstelling die styles nooit gebruiken: het is waarschijnlijk "
     "beschadigd; kopieer het opnieuw van de bron"},
    {"reason_missing_track",
     "een spoor dat het bestand aankondigt ontbreekt: het bestand is waarschijnlijk afgebroken "
     "tijdens het kopiëren; kopieer het opnieuw van de bron"},
    {"reason_incomplete_track",
     "het bestand houdt midden in een spoor op: het is waarschijnlijk afgebroken tijdens het "
     "kopiëren; kopieer het opnieuw van de bron"},
    {"reason_too_many_events",
     "het bestand bevat veel meer MIDI-events dan een style ooit heeft: het is beschadigd of "
     "helemaal geen style; kopieer het opnieuw van de bron"},
    {"reason_unexpected_end_of_data",
     "een spoor houdt midden in een waarde op: het bestand is beschadigd; kopieer het opnieuw van "
     "de bron"},
    {"reason_invalid_length",
     "het bestand bevat een lengte die niet kan kloppen: het is beschadigd; kopieer het opnieuw "
     "van de bron"},
    {"reason_incomplete_event",
     "een spoor houdt op waar nog een MIDI-event moet komen: het bestand is beschadigd; kopieer "
     "het opnieuw van de bron"},
    {"reason_invalid_running_status",
     "de muziekdata lopen niet meer in de pas: het bestand is beschadigd; kopieer het opnieuw van "
     "de bron"},
    {"reason_incomplete_meta_event",
     "een spoor houdt op midden in een tekst of marker: het bestand is beschadigd; kopieer het "
     "opnieuw van de bron"},
    {"reason_incomplete_meta_data",
     "een tekst of marker loopt voorbij het einde van zijn spoor: het bestand is beschadigd; "
     "kopieer het opnieuw van de bron"},
    {"reason_incomplete_sysex_data",
     "een keyboardinstelling (SysEx) loopt voorbij het einde van haar spoor: het bestand is "
     "beschadigd; kopieer het opnieuw van de bron"},
    {"reason_unsupported_status",
     "de muziekdata bevatten een opdracht die stylebestanden nooit gebruiken: het bestand is "
     "beschadigd; kopieer het opnieuw van de bron"},
    {"reason_incomplete_channel_event",
     "een noot of controller is afgebroken aan het einde van een spoor: het bestand is beschadigd; "
     "kopieer het opnieuw van de bron"},
    {"reason_tick_too_large",
     "de muziek zou onmogelijk lang duren: het bestand is beschadigd; kopieer het opnieuw van de "
     "bron"},
    {"reason_file_too_small",
     "het bestand is bijna leeg: het is niet volledig gekopieerd; kopieer het opnieuw van de bron"},
    {"reason_file_too_large",
     "het bestand is groter dan 64 MB, veel groter dan een style: het is geen style en werd niet "
     "gelezen"},
    {"reason_not_a_regular_file",
     "dit is geen gewoon bestand maar een map, apparaat of speciaal bestand met de naam van een "
     "style: het kan geen style zijn; laat het weg"},
    {"reason_folder_missing",
     "de gekozen map bestaat niet (meer): sluit de schijf aan en kies de map opnieuw"},
    {"reason_index_unreadable",
     "het indexbestand is beschadigd of geen style-index; het blijft ongewijzigd: kies een ander "
     "indexbestand"},
    {"reason_unreadable",
     "het bestand kon niet worden gelezen: controleer of de schijf nog aangesloten is en of je het "
     "bestand mag openen, en scan dan opnieuw"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "STOPPEN"},
    {"scan_stopped", "Scan gestopt. Niets werd gewijzigd."},
    {"copy_stopped",
     "Opgeschoonde bibliotheek gestopt: {copied} styles gekopieerd, {failed} kopieerfouten. Het "
     "manifest vermeldt wat er gedaan is.\n\n{path}"},
    {"shown", "{shown} van {total} getoond"},
    {"files_found", "{count} stylebestanden gevonden"},
    {"time_left_seconds", "nog ongeveer {seconds} s"},
    {"time_left_minutes", "nog ongeveer {minutes} min"},
    {"language", "Taal"},
    {"clean_mode_name", "Soort opgeschoonde bibliotheek"},
    {"results_table", "Resultaten"},
    {"copy_path", "Pad kopiëren"},
};

// Besides serving English, these rows back up the other languages: `tr` searches this table
// whenever the chosen language has no row for a key. A key left out of another table therefore
// shows in English, but a key left out of both shows as its bare name, such as `copy_done`. A new
// key belongs here first. The words in braces are a contract with the caller: `copy_done` needs
// values named `copied`, `failed` and `path`, and if one of them is not supplied the whole
// sentence appears with its braces unfilled.
constexpr Entry EN[] = {
    {"subtitle", "Check a style folder or USB drive before use"},
    {"choose", "CHOOSE FOLDER OR USB"},
    {"scan", "SCAN"},
    {"export_csv", "CSV REPORT"},
    {"export_json", "JSON REPORT"},
    {"open_folder", "SHOW IN EXPLORER"},
    {"clean_library", "CREATE CLEAN LIBRARY"},
    {"save_choice", "Save"},
    {"folder", "Selected folder"},
    {"filter", "Filter"},
    {"search", "Search results"},
    {"details", "Details"},
    {"read_only", "READ-ONLY — no files are deleted, moved, renamed or changed"},
    {"complete_help",
     "Complete = 3 intros, 4 variations and 3 endings. Limited styles may still be playable."},
    {"free", "Free local utility — no account, licence or internet required"},
    {"clean_location",
     "Choose an existing destination folder; the scanner creates a new library folder inside it"},
    {"save_complete", "Complete only"},
    {"save_complete_limited", "Complete + limited"},
    {"save_limited", "Limited only — review"},
    {"destination_inside_source", "Choose a location outside the scanned source folder."},
    {"copying", "Creating clean library: {done}/{total}"},
    {"copy_done", "Clean library ready: {copied} styles copied, {failed} copy errors.\n\n{path}"},
    {"copy_error", "Could not create the clean library: {error}"},
    {"all", "All"},
    {"complete", "Complete"},
    {"limited", "Limited"},
    {"bad", "Damaged/unusable"},
    {"duplicates", "Exact duplicates"},
    {"variants", "Musical variants"},
    {"usable", "Recommended unique styles"},
    {"found", "Found"},
    {"readable", "Readable"},
    {"duplicate_copies", "Duplicate copies"},
    {"variant_groups", "Variant groups"},
    {"status", "Assessment"},
    {"name", "Filename"},
    {"format", "Format"},
    {"tempo", "BPM"},
    {"meter", "Meter"},
    {"intros", "Intros"},
    {"mains", "Variations"},
    {"fills", "Fills"},
    {"endings", "Endings"},
    {"casm", "CASM"},
    {"advice", "Advice"},
    {"path", "Path"},
    {"yes", "Yes"},
    {"no", "No"},
    {"exact_duplicate", "Exact duplicate"},
    {"include", "Include"},
    {"choice", "User choice"},
    {"exclude", "Do not include"},
    {"missing", "Missing sections"},
    {"same_as", "Exactly the same as"},
    {"variants_with", "Musical variants in this group"},
    {"error", "Error"},
    {"ready", "Choose a folder or USB drive to begin."},
    {"counting", "Finding style files…"},
    {"scanning", "Checking: {done}/{total}"},
    {"processing", "Processing scan results and comparing duplicates…"},
    {"done", "Done: {total} files checked. Nothing was changed."},
    {"nothing", "No supported style files found."},
    {"no_styles_notice",
     "No style files in this folder or its subfolders. Style files end in .sty, .prs, .sst or "
     ".bcs: choose the folder or USB drive that holds them."},
    {"select_first", "Choose a folder first."},
    {"scan_first", "Run a scan first."},
    {"saved", "Report saved: {path}"},
    {"save_error", "Could not save report: {error}"},
    {"report_inside_source",
     "Choose a place for the report outside the scanned folder, and not over a style file."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Why"},
    {"reason_no_notes", "no notes: the style holds no music to play"},
    {"reason_no_casm",
     "no CASM chunk: the keyboard cannot follow your chords with this style (it may be a plain "
     "MIDI file)"},
    {"reason_no_main", "no main variation: the style has no Main A, B, C or D to play"},
    {"reason_intros_missing", "intros missing: {count} of 3"},
    {"reason_mains_missing", "main variations missing: {count} of 4"},
    {"reason_endings_missing", "endings missing: {count} of 3"},
    {"reason_not_a_style_file",
     "this is no style or MIDI file, or its beginning is damaged: copy it again from its source"},
    {"reason_invalid_header", "the file's header is damaged: copy it again from its source"},
    {"reason_unsupported_division",
     "the file's timing setting is one that styles never use: the file is probably damaged; copy "
     "it again from its source"},
    {"reason_missing_track",
     "a track that the file announces is missing: the file was probably cut off while copying; "
     "copy it again from its source"},
    {"reason_incomplete_track",
     "the file ends in the middle of a track: it was probably cut off while copying; copy it again "
     "from its source"},
    {"reason_too_many_events",
     "the file holds far more MIDI events than any style: it is damaged or no style at all; copy "
     "it again from its source"},
    {"reason_unexpected_end_of_data",
     "a track ends in the middle of a value: the file is damaged; copy it again from its source"},
    {"reason_invalid_length",
     "the file holds a length that cannot be right: the file is damaged; copy it again from its "
     "source"},
    {"reason_incomplete_event",
     "a track ends where a MIDI event should follow: the file is damaged; copy it again from its "
     "source"},
    {"reason_invalid_running_status",
     "the music data is out of step: the file is damaged; copy it again from its source"},
    {"reason_incomplete_meta_event",
     "a track ends inside a text or marker entry: the file is damaged; copy it again from its "
     "source"},
    {"reason_incomplete_meta_data",
     "a text or marker entry runs past the end of its track: the file is damaged; copy it again "
     "from its source"},
    {"reason_incomplete_sysex_data",
     "a keyboard setting (SysEx) runs past the end of its track: the file is damaged; copy it "
     "again from its source"},
    {"reason_unsupported_status",
     "the music data holds a command that style files never use: the file is damaged; copy it "
     "again from its source"},
    {"reason_incomplete_channel_event",
     "a note or controller event is cut off at the end of a track: the file is damaged; copy it "
     "again from its source"},
    {"reason_tick_too_large",
     "the music would last impossibly long: the file is damaged; copy it again from its source"},
    {"reason_file_too_small",
     "the file is almost empty: it was not copied completely; copy it again from its source"},
    {"reason_file_too_large",
     "the file is larger than 64 MB, far larger than any style: it is no style and was not read"},
    {"reason_not_a_regular_file",
     "this is no ordinary file but a folder, a device or a special file with a style's name: it "
     "cannot be a style; leave it out"},
    {"reason_folder_missing",
     "the chosen folder does not exist (any more): connect the drive and choose the folder again"},
    {"reason_index_unreadable",
     "the index file is damaged or is no style index; it was left unchanged: choose another index "
     "file"},
    {"reason_unreadable",
     "the file could not be read: check that the drive is still connected and that you may open "
     "the file, then scan again"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "STOP"},
    {"scan_stopped", "Scan stopped. Nothing was changed."},
    {"copy_stopped",
     "Clean library stopped: {copied} styles copied, {failed} copy errors. The manifest lists what "
     "was done.\n\n{path}"},
    {"shown", "{shown} of {total} shown"},
    {"files_found", "{count} style files found"},
    {"time_left_seconds", "about {seconds} s left"},
    {"time_left_minutes", "about {minutes} min left"},
    {"language", "Language"},
    {"clean_mode_name", "Clean library mode"},
    {"results_table", "Results"},
    {"copy_path", "Copy path"},
};

// Limits quoted in these sentences are plain text, not filled-in values: the 3 intros, 4
// variations and 3 endings of `complete_help`, the "von 3" and "von 4" of the missing counts, the
// 64 MB of `reason_file_too_large` and the four file extensions of `no_styles_notice`. If one of
// those rules changes in the program, the sentence has to be edited by hand in every language
// table, as nothing ties the two together. Sentences that speak to the reader use the formal
// "Sie", and a new row should match.
constexpr Entry DE[] = {
    {"subtitle", "Style-Ordner oder USB-Stick vor der Verwendung prüfen"},
    {"choose", "ORDNER ODER USB WÄHLEN"},
    {"scan", "SCANNEN"},
    {"export_csv", "CSV-BERICHT"},
    {"export_json", "JSON-BERICHT"},
    {"open_folder", "IM EXPLORER ZEIGEN"},
    {"clean_library", "BEREINIGTE BIBLIOTHEK ERSTELLEN"},
    {"save_choice", "Speichern"},
    {"folder", "Gewählter Ordner"},
    {"filter", "Filter"},
    {"search", "Ergebnisse durchsuchen"},
    {"details", "Details"},
    {"read_only", "NUR LESEN — keine Dateien werden gelöscht, verschoben, umbenannt oder geändert"},
    {"complete_help",
     "Vollständig = 3 Intros, 4 Variationen und 3 Endings. Eingeschränkte Styles können "
     "trotzdem spielbar sein."},
    {"free", "Kostenloses lokales Hilfsprogramm — kein Konto, keine Lizenz, kein Internet nötig"},
    {"clean_location",
     "Wählen Sie einen vorhandenen Zielordner; der Scanner erstellt darin einen neuen "
     "Bibliotheksordner"},
    {"save_complete", "Nur vollständige"},
    {"save_complete_limited", "Vollständige + eingeschränkte"},
    {"save_limited", "Nur eingeschränkte — prüfen"},
    {"destination_inside_source", "Wählen Sie einen Ort außerhalb des gescannten Quellordners."},
    {"copying", "Bereinigte Bibliothek wird erstellt: {done}/{total}"},
    {"copy_done",
     "Bereinigte Bibliothek fertig: {copied} Styles kopiert, {failed} Kopierfehler.\n\n{path}"},
    {"copy_error", "Die bereinigte Bibliothek konnte nicht erstellt werden: {error}"},
    {"all", "Alle"},
    {"complete", "Vollständig"},
    {"limited", "Eingeschränkt"},
    {"bad", "Beschädigt/unbrauchbar"},
    {"duplicates", "Exakte Duplikate"},
    {"variants", "Musikalische Varianten"},
    {"usable", "Empfohlene eindeutige Styles"},
    {"found", "Gefunden"},
    {"readable", "Lesbar"},
    {"duplicate_copies", "Doppelte Kopien"},
    {"variant_groups", "Variantengruppen"},
    {"status", "Bewertung"},
    {"name", "Dateiname"},
    {"format", "Format"},
    {"tempo", "BPM"},
    {"meter", "Takt"},
    {"intros", "Intros"},
    {"mains", "Variationen"},
    {"fills", "Fills"},
    {"endings", "Endings"},
    {"casm", "CASM"},
    {"advice", "Empfehlung"},
    {"path", "Pfad"},
    {"yes", "Ja"},
    {"no", "Nein"},
    {"exact_duplicate", "Exaktes Duplikat"},
    {"include", "Aufnehmen"},
    {"choice", "Nach Wahl"},
    {"exclude", "Nicht aufnehmen"},
    {"missing", "Fehlende Teile"},
    {"same_as", "Genau gleich wie"},
    {"variants_with", "Musikalische Varianten in dieser Gruppe"},
    {"error", "Fehler"},
    {"ready", "Wählen Sie einen Ordner oder USB-Stick, um zu beginnen."},
    {"counting", "Style-Dateien werden gesucht…"},
    {"scanning", "Prüfung läuft: {done}/{total}"},
    {"processing", "Scanergebnisse werden verarbeitet und Duplikate verglichen…"},
    {"done", "Fertig: {total} Dateien geprüft. Nichts wurde geändert."},
    {"nothing", "Keine unterstützten Style-Dateien gefunden."},
    {"no_styles_notice",
     "Keine Style-Dateien in diesem Ordner oder seinen Unterordnern. Style-Dateien enden auf .sty, "
     ".prs, .sst oder .bcs: Wählen Sie den Ordner oder USB-Stick, auf dem sie liegen."},
    {"select_first", "Wählen Sie zuerst einen Ordner."},
    {"scan_first", "Führen Sie zuerst einen Scan durch."},
    {"saved", "Bericht gespeichert: {path}"},
    {"save_error", "Bericht konnte nicht gespeichert werden: {error}"},
    {"report_inside_source",
     "Wählen Sie für den Bericht einen Ort außerhalb des gescannten Ordners und nicht über einer "
     "Style-Datei."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Warum"},
    {"reason_no_notes", "keine Noten: der Style enthält keine Musik zum Spielen"},
    {"reason_no_casm",
     "kein CASM-Block: das Keyboard kann Ihren Akkorden mit diesem Style nicht folgen (vielleicht "
     "ist es eine einfache MIDI-Datei)"},
    {"reason_no_main", "keine Hauptvariation: der Style hat kein Main A, B, C oder D zum Spielen"},
    {"reason_intros_missing", "fehlende Intros: {count} von 3"},
    {"reason_mains_missing", "fehlende Variationen: {count} von 4"},
    {"reason_endings_missing", "fehlende Endings: {count} von 3"},
    {"reason_not_a_style_file",
     "dies ist keine Style- oder MIDI-Datei, oder ihr Anfang ist beschädigt: kopieren Sie sie "
     "erneut von der Quelle"},
    {"reason_invalid_header",
     "der Kopf der Datei ist beschädigt: kopieren Sie sie erneut von der Quelle"},
    {"reason_unsupported_division",
     "die Datei nutzt eine Zeiteinstellung, die Styles nie verwenden: sie ist wahrscheinlich "
     "beschädigt; kopieren Sie sie erneut von der Quelle"},
    {"reason_missing_track",
     "eine Spur, die die Datei ankündigt, fehlt: die Datei wurde wahrscheinlich beim Kopieren "
     "abgeschnitten; kopieren Sie sie erneut von der Quelle"},
    {"reason_incomplete_track",
     "die Datei endet mitten in einer Spur: sie wurde wahrscheinlich beim Kopieren abgeschnitten; "
     "kopieren Sie sie erneut von der Quelle"},
    {"reason_too_many_events",
     "die Datei enthält weit mehr MIDI-Events als jeder Style: sie ist beschädigt oder gar kein "
     "Style; kopieren Sie sie erneut von der Quelle"},
    {"reason_unexpected_end_of_data",
     "eine Spur endet mitten in einem Wert: die Datei ist beschädigt; kopieren Sie sie erneut von "
     "der Quelle"},
    {"reason_invalid_length",
     "die Datei enthält eine Länge, die nicht stimmen kann: sie ist beschädigt; kopieren Sie sie "
     "erneut von der Quelle"},
    {"reason_incomplete_event",
     "eine Spur endet, wo noch ein MIDI-Event folgen muss: die Datei ist beschädigt; kopieren Sie "
     "sie erneut von der Quelle"},
    {"reason_invalid_running_status",
     "die Musikdaten sind aus dem Tritt geraten: die Datei ist beschädigt; kopieren Sie sie erneut "
     "von der Quelle"},
    {"reason_incomplete_meta_event",
     "eine Spur endet mitten in einem Text oder Marker: die Datei ist beschädigt; kopieren Sie sie "
     "erneut von der Quelle"},
    {"reason_incomplete_meta_data",
     "ein Text oder Marker reicht über das Ende seiner Spur hinaus: die Datei ist beschädigt; "
     "kopieren Sie sie erneut von der Quelle"},
    {"reason_incomplete_sysex_data",
     "eine Keyboard-Einstellung (SysEx) reicht über das Ende ihrer Spur hinaus: die Datei ist "
     "beschädigt; kopieren Sie sie erneut von der Quelle"},
    {"reason_unsupported_status",
     "die Musikdaten enthalten einen Befehl, den Style-Dateien nie verwenden: die Datei ist "
     "beschädigt; kopieren Sie sie erneut von der Quelle"},
    {"reason_incomplete_channel_event",
     "ein Noten- oder Controller-Event ist am Ende einer Spur abgeschnitten: die Datei ist "
     "beschädigt; kopieren Sie sie erneut von der Quelle"},
    {"reason_tick_too_large",
     "die Musik würde unmöglich lange dauern: die Datei ist beschädigt; kopieren Sie sie erneut "
     "von der Quelle"},
    {"reason_file_too_small",
     "die Datei ist fast leer: sie wurde nicht vollständig kopiert; kopieren Sie sie erneut von "
     "der Quelle"},
    {"reason_file_too_large",
     "die Datei ist größer als 64 MB, weit größer als jeder Style: sie ist kein Style und wurde "
     "nicht gelesen"},
    {"reason_not_a_regular_file",
     "dies ist keine gewöhnliche Datei, sondern ein Ordner, ein Gerät oder eine Sonderdatei mit "
     "dem Namen eines Styles: sie kann kein Style sein; lassen Sie sie weg"},
    {"reason_folder_missing",
     "der gewählte Ordner existiert nicht (mehr): schließen Sie das Laufwerk an und wählen Sie den "
     "Ordner erneut"},
    {"reason_index_unreadable",
     "die Indexdatei ist beschädigt oder kein Style-Index; sie bleibt unverändert: wählen Sie eine "
     "andere Indexdatei"},
    {"reason_unreadable",
     "die Datei konnte nicht gelesen werden: prüfen Sie, ob das Laufwerk noch angeschlossen ist "
     "und ob Sie die Datei öffnen dürfen, und scannen Sie dann erneut"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "STOPP"},
    {"scan_stopped", "Scan abgebrochen. Nichts wurde geändert."},
    {"copy_stopped",
     "Bereinigte Bibliothek abgebrochen: {copied} Styles kopiert, {failed} Kopierfehler. Das "
     "Manifest nennt, was erledigt wurde.\n\n{path}"},
    {"shown", "{shown} von {total} angezeigt"},
    {"files_found", "{count} Style-Dateien gefunden"},
    {"time_left_seconds", "noch etwa {seconds} s"},
    {"time_left_minutes", "noch etwa {minutes} Min."},
    {"language", "Sprache"},
    {"clean_mode_name", "Art der bereinigten Bibliothek"},
    {"results_table", "Ergebnisse"},
    {"copy_path", "Pfad kopieren"},
};

// Long texts are split over several literals, which the compiler joins with nothing between them,
// so the space at a break must be written inside one of the quotes. In `reason_unsupported_status`
// the first literal ends in "jamais " and the next begins with ": le fichier"; without that last
// space the word and the colon would touch. French sets a space before a colon and a semicolon, so
// a break next to one needs extra care. The comma that ends a row stands after the closing brace,
// not between the literals.
constexpr Entry FR[] = {
    {"subtitle", "Vérifiez un dossier de styles ou une clé USB avant utilisation"},
    {"choose", "CHOISIR UN DOSSIER OU USB"},
    {"scan", "ANALYSER"},
    {"export_csv", "RAPPORT CSV"},
    {"export_json", "RAPPORT JSON"},
    {"open_folder", "AFFICHER DANS L'EXPLORATEUR"},
    {"clean_library", "CRÉER UNE BIBLIOTHÈQUE NETTOYÉE"},
    {"save_choice", "Enregistrer"},
    {"folder", "Dossier sélectionné"},
    {"filter", "Filtre"},
    {"search", "Rechercher dans les résultats"},
    {"details", "Détails"},
    {"read_only", "LECTURE SEULE — aucun fichier n'est supprimé, déplacé, renommé ou modifié"},
    {"complete_help",
     "Complet = 3 intros, 4 variations et 3 endings. Les styles limités peuvent rester jouables."},
    {"free", "Utilitaire local gratuit — sans compte, licence ni connexion Internet"},
    {"clean_location",
     "Choisissez un dossier de destination existant ; le scanner y crée un nouveau dossier de "
     "bibliothèque"},
    {"save_complete", "Complets uniquement"},
    {"save_complete_limited", "Complets + limités"},
    {"save_limited", "Limités uniquement — à vérifier"},
    {"destination_inside_source", "Choisissez un emplacement en dehors du dossier source analysé."},
    {"copying", "Création de la bibliothèque nettoyée : {done}/{total}"},
    {"copy_done",
     "Bibliothèque nettoyée prête : {copied} styles copiés, {failed} erreurs de copie.\n\n{path}"},
    {"copy_error", "Impossible de créer la bibliothèque nettoyée : {error}"},
    {"all", "Tous"},
    {"complete", "Complet"},
    {"limited", "Limité"},
    {"bad", "Endommagé/inutilisable"},
    {"duplicates", "Doublons exacts"},
    {"variants", "Variantes musicales"},
    {"usable", "Styles uniques recommandés"},
    {"found", "Trouvés"},
    {"readable", "Lisibles"},
    {"duplicate_copies", "Copies en double"},
    {"variant_groups", "Groupes de variantes"},
    {"status", "Évaluation"},
    {"name", "Nom de fichier"},
    {"format", "Format"},
    {"tempo", "BPM"},
    {"meter", "Mesure"},
    {"intros", "Intros"},
    {"mains", "Variations"},
    {"fills", "Fills"},
    {"endings", "Endings"},
    {"casm", "CASM"},
    {"advice", "Conseil"},
    {"path", "Chemin"},
    {"yes", "Oui"},
    {"no", "Non"},
    {"exact_duplicate", "Doublon exact"},
    {"include", "Inclure"},
    {"choice", "Au choix"},
    {"exclude", "Ne pas inclure"},
    {"missing", "Sections manquantes"},
    {"same_as", "Identique à"},
    {"variants_with", "Variantes musicales de ce groupe"},
    {"error", "Erreur"},
    {"ready", "Choisissez un dossier ou une clé USB pour commencer."},
    {"counting", "Recherche des fichiers de style…"},
    {"scanning", "Analyse : {done}/{total}"},
    {"processing", "Traitement des résultats et comparaison des doublons…"},
    {"done", "Terminé : {total} fichiers contrôlés. Rien n'a été modifié."},
    {"nothing", "Aucun fichier de style pris en charge n'a été trouvé."},
    {"no_styles_notice",
     "Aucun fichier de style dans ce dossier ni ses sous-dossiers. Les fichiers de style se "
     "terminent par .sty, .prs, .sst ou .bcs : choisissez le dossier ou la clé USB qui les "
     "contient."},
    {"select_first", "Choisissez d'abord un dossier."},
    {"scan_first", "Lancez d'abord une analyse."},
    {"saved", "Rapport enregistré : {path}"},
    {"save_error", "Impossible d'enregistrer le rapport : {error}"},
    {"report_inside_source",
     "Choisissez pour le rapport un emplacement en dehors du dossier analysé, et pas à la place "
     "d'un fichier de style."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Pourquoi"},
    {"reason_no_notes", "aucune note : le style ne contient aucune musique à jouer"},
    {"reason_no_casm",
     "pas de bloc CASM : le clavier ne peut pas suivre vos accords avec ce style (c'est peut-être "
     "un simple fichier MIDI)"},
    {"reason_no_main", "aucune variation principale : le style n'a ni Main A, B, C ni D à jouer"},
    {"reason_intros_missing", "intros manquantes : {count} sur 3"},
    {"reason_mains_missing", "variations manquantes : {count} sur 4"},
    {"reason_endings_missing", "endings manquants : {count} sur 3"},
    {"reason_not_a_style_file",
     "ce n'est pas un fichier de style ou MIDI, ou son début est endommagé : copiez-le à nouveau "
     "depuis sa source"},
    {"reason_invalid_header",
     "l'en-tête du fichier est endommagé : copiez-le à nouveau depuis sa source"},
    {"reason_unsupported_division",
     "le fichier utilise un réglage de temps que les styles n'utilisent jamais : il est "
     "probablement endommagé ; copiez-le à nouveau depuis sa source"},
    {"reason_missing_track",
     "une piste annoncée par le fichier manque : le fichier a probablement été tronqué pendant la "
     "copie ; copiez-le à nouveau depuis sa source"},
    {"reason_incomplete_track",
     "le fichier s'arrête au milieu d'une piste : il a probablement été tronqué pendant la copie ; "
     "copiez-le à nouveau depuis sa source"},
    {"reason_too_many_events",
     "le fichier contient bien plus d'événements MIDI qu'aucun style : il est endommagé ou ce "
     "n'est pas un style ; copiez-le à nouveau depuis sa source"},
    {"reason_unexpected_end_of_data",
     "une piste s'arrête au milieu d'une valeur : le fichier est endommagé ; copiez-le à nouveau "
     "depuis sa source"},
    {"reason_invalid_length",
     "le fichier contient une longueur impossible : il est endommagé ; copiez-le à nouveau depuis "
     "sa source"},
    {"reason_incomplete_event",
     "une piste s'arrête là où un événement MIDI devrait suivre : le fichier est endommagé ; "
     "copiez-le à nouveau depuis sa source"},
    {"reason_invalid_running_status",
     "les données musicales sont décalées : le fichier est endommagé ; copiez-le à nouveau depuis "
     "sa source"},
    {"reason_incomplete_meta_event",
     "une piste s'arrête au milieu d'un texte ou d'un marqueur : le fichier est endommagé ; "
     "copiez-le à nouveau depuis sa source"},
    {"reason_incomplete_meta_data",
     "un texte ou un marqueur dépasse la fin de sa piste : le fichier est endommagé ; copiez-le à "
     "nouveau depuis sa source"},
    {"reason_incomplete_sysex_data",
     "un réglage du clavier (SysEx) dépasse la fin de sa piste : le fichier est endommagé ; "
     "copiez-le à nouveau depuis sa source"},
    {"reason_unsupported_status",
     "les données musicales contiennent une commande que les fichiers de style n'utilisent jamais "
     ": le fichier est endommagé ; copiez-le à nouveau depuis sa source"},
    {"reason_incomplete_channel_event",
     "une note ou un contrôleur est coupé à la fin d'une piste : le fichier est endommagé ; "
     "copiez-le à nouveau depuis sa source"},
    {"reason_tick_too_large",
     "la musique aurait une durée impossible : le fichier est endommagé ; copiez-le à nouveau "
     "depuis sa source"},
    {"reason_file_too_small",
     "le fichier est presque vide : il n'a pas été copié entièrement ; copiez-le à nouveau depuis "
     "sa source"},
    {"reason_file_too_large",
     "le fichier dépasse 64 Mo, bien plus qu'aucun style : ce n'est pas un style et il n'a pas été "
     "lu"},
    {"reason_not_a_regular_file",
     "ce n'est pas un fichier ordinaire mais un dossier, un périphérique ou un fichier spécial "
     "portant le nom d'un style : ce ne peut pas être un style ; laissez-le de côté"},
    {"reason_folder_missing",
     "le dossier choisi n'existe pas (ou plus) : branchez le lecteur et choisissez à nouveau le "
     "dossier"},
    {"reason_index_unreadable",
     "le fichier d'index est endommagé ou n'est pas un index de styles ; il reste inchangé : "
     "choisissez un autre fichier d'index"},
    {"reason_unreadable",
     "le fichier n'a pas pu être lu : vérifiez que le lecteur est toujours branché et que vous "
     "pouvez ouvrir le fichier, puis relancez l'analyse"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "ARRÊTER"},
    {"scan_stopped", "Analyse arrêtée. Rien n'a été modifié."},
    {"copy_stopped",
     "Bibliothèque nettoyée arrêtée : {copied} styles copiés, {failed} erreurs de copie. Le "
     "manifeste indique ce qui a été fait.\n\n{path}"},
    {"shown", "{shown} sur {total} affichés"},
    {"files_found", "{count} fichiers de style trouvés"},
    {"time_left_seconds", "encore environ {seconds} s"},
    {"time_left_minutes", "encore environ {minutes} min"},
    {"language", "Langue"},
    {"clean_mode_name", "Type de bibliothèque nettoyée"},
    {"results_table", "Résultats"},
    {"copy_path", "Copier le chemin"},
};

// The names in braces are identifiers, not words to translate: "quedan unos {seconds} s" keeps
// `seconds`, because `fill` compares the name byte for byte with the one the caller passes. A
// translated or differently capitalised name finds no value and leaves the sentence unfilled. The
// position is free, since values are matched by name and not by order, so a translation may move
// or repeat a placeholder wherever the grammar asks for it.
constexpr Entry ES[] = {
    {"subtitle", "Comprueba una carpeta de estilos o una memoria USB antes de usarla"},
    {"choose", "ELEGIR CARPETA O USB"},
    {"scan", "ESCANEAR"},
    {"export_csv", "INFORME CSV"},
    {"export_json", "INFORME JSON"},
    {"open_folder", "MOSTRAR EN EL EXPLORADOR"},
    {"clean_library", "CREAR BIBLIOTECA LIMPIA"},
    {"save_choice", "Guardar"},
    {"folder", "Carpeta seleccionada"},
    {"filter", "Filtro"},
    {"search", "Buscar en los resultados"},
    {"details", "Detalles"},
    {"read_only", "SOLO LECTURA — no se elimina, mueve, renombra ni modifica ningún archivo"},
    {"complete_help",
     "Completo = 3 intros, 4 variaciones y 3 endings. Los estilos limitados aún pueden tocarse."},
    {"free", "Utilidad local gratuita — sin cuenta, licencia ni internet"},
    {"clean_location",
     "Elige una carpeta de destino existente; el escáner crea dentro una nueva carpeta de "
     "biblioteca"},
    {"save_complete", "Solo completos"},
    {"save_complete_limited", "Completos + limitados"},
    {"save_limited", "Solo limitados — revisar"},
    {"destination_inside_source", "Elige una ubicación fuera de la carpeta de origen escaneada."},
    {"copying", "Creando biblioteca limpia: {done}/{total}"},
    {"copy_done",
     "Biblioteca limpia lista: {copied} estilos copiados, {failed} errores de copia.\n\n{path}"},
    {"copy_error", "No se pudo crear la biblioteca limpia: {error}"},
    {"all", "Todos"},
    {"complete", "Completo"},
    {"limited", "Limitado"},
    {"bad", "Dañado/inutilizable"},
    {"duplicates", "Duplicados exactos"},
    {"variants", "Variantes musicales"},
    {"usable", "Estilos únicos recomendados"},
    {"found", "Encontrados"},
    {"readable", "Legibles"},
    {"duplicate_copies", "Copias duplicadas"},
    {"variant_groups", "Grupos de variantes"},
    {"status", "Evaluación"},
    {"name", "Nombre de archivo"},
    {"format", "Formato"},
    {"tempo", "BPM"},
    {"meter", "Compás"},
    {"intros", "Intros"},
    {"mains", "Variaciones"},
    {"fills", "Fills"},
    {"endings", "Endings"},
    {"casm", "CASM"},
    {"advice", "Consejo"},
    {"path", "Ruta"},
    {"yes", "Sí"},
    {"no", "No"},
    {"exact_duplicate", "Duplicado exacto"},
    {"include", "Incluir"},
    {"choice", "A elección"},
    {"exclude", "No incluir"},
    {"missing", "Secciones que faltan"},
    {"same_as", "Exactamente igual que"},
    {"variants_with", "Variantes musicales en este grupo"},
    {"error", "Error"},
    {"ready", "Elige una carpeta o memoria USB para empezar."},
    {"counting", "Buscando archivos de estilo…"},
    {"scanning", "Comprobando: {done}/{total}"},
    {"processing", "Procesando los resultados y comparando duplicados…"},
    {"done", "Listo: {total} archivos comprobados. No se modificó nada."},
    {"nothing", "No se encontraron archivos de estilo compatibles."},
    {"no_styles_notice",
     "No hay archivos de estilo en esta carpeta ni en sus subcarpetas. Los archivos de estilo "
     "terminan en .sty, .prs, .sst o .bcs: elija la carpeta o la memoria USB que los contiene."},
    {"select_first", "Elige primero una carpeta."},
    {"scan_first", "Realiza primero un escaneo."},
    {"saved", "Informe guardado: {path}"},
    {"save_error", "No se pudo guardar el informe: {error}"},
    {"report_inside_source",
     "Elige para el informe una ubicación fuera de la carpeta escaneada y que no sustituya un "
     "archivo de estilo."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Por qué"},
    {"reason_no_notes", "sin notas: el estilo no contiene música que tocar"},
    {"reason_no_casm",
     "sin bloque CASM: el teclado no puede seguir tus acordes con este estilo (puede ser un simple "
     "archivo MIDI)"},
    {"reason_no_main", "sin variación principal: el estilo no tiene Main A, B, C ni D que tocar"},
    {"reason_intros_missing", "intros que faltan: {count} de 3"},
    {"reason_mains_missing", "variaciones que faltan: {count} de 4"},
    {"reason_endings_missing", "endings que faltan: {count} de 3"},
    {"reason_not_a_style_file",
     "no es un archivo de estilo ni MIDI, o su comienzo está dañado: cópialo de nuevo desde su "
     "origen"},
    {"reason_invalid_header",
     "la cabecera del archivo está dañada: cópialo de nuevo desde su origen"},
    {"reason_unsupported_division",
     "el archivo usa un ajuste de tiempo que los estilos nunca usan: probablemente está dañado; "
     "cópialo de nuevo desde su origen"},
    {"reason_missing_track",
     "falta una pista que el archivo anuncia: probablemente se cortó al copiarlo; cópialo de nuevo "
     "desde su origen"},
    {"reason_incomplete_track",
     "el archivo termina en medio de una pista: probablemente se cortó al copiarlo; cópialo de "
     "nuevo desde su origen"},
    {"reason_too_many_events",
     "el archivo contiene muchos más eventos MIDI que cualquier estilo: está dañado o no es un "
     "estilo; cópialo de nuevo desde su origen"},
    {"reason_unexpected_end_of_data",
     "una pista termina en medio de un valor: el archivo está dañado; cópialo de nuevo desde su "
     "origen"},
    {"reason_invalid_length",
     "el archivo contiene una longitud imposible: está dañado; cópialo de nuevo desde su origen"},
    {"reason_incomplete_event",
     "una pista termina donde debería seguir un evento MIDI: el archivo está dañado; cópialo de "
     "nuevo desde su origen"},
    {"reason_invalid_running_status",
     "los datos musicales están desfasados: el archivo está dañado; cópialo de nuevo desde su "
     "origen"},
    {"reason_incomplete_meta_event",
     "una pista termina en medio de un texto o marcador: el archivo está dañado; cópialo de nuevo "
     "desde su origen"},
    {"reason_incomplete_meta_data",
     "un texto o marcador sobrepasa el final de su pista: el archivo está dañado; cópialo de nuevo "
     "desde su origen"},
    {"reason_incomplete_sysex_data",
     "un ajuste del teclado (SysEx) sobrepasa el final de su pista: el archivo está dañado; "
     "cópialo de nuevo desde su origen"},
    {"reason_unsupported_status",
     "los datos musicales contienen una orden que los archivos de estilo nunca usan: el archivo "
     "está dañado; cópialo de nuevo desde su origen"},
    {"reason_incomplete_channel_event",
     "una nota o un controlador queda cortado al final de una pista: el archivo está dañado; "
     "cópialo de nuevo desde su origen"},
    {"reason_tick_too_large",
     "la música duraría un tiempo imposible: el archivo está dañado; cópialo de nuevo desde su "
     "origen"},
    {"reason_file_too_small",
     "el archivo está casi vacío: no se copió por completo; cópialo de nuevo desde su origen"},
    {"reason_file_too_large",
     "el archivo supera los 64 MB, mucho más que cualquier estilo: no es un estilo y no se leyó"},
    {"reason_not_a_regular_file",
     "no es un archivo normal sino una carpeta, un dispositivo o un archivo especial con nombre de "
     "estilo: no puede ser un estilo; déjalo fuera"},
    {"reason_folder_missing",
     "la carpeta elegida no existe (o ya no existe): conecta la unidad y elige la carpeta de "
     "nuevo"},
    {"reason_index_unreadable",
     "el archivo de índice está dañado o no es un índice de estilos; se deja sin cambios: elige "
     "otro archivo de índice"},
    {"reason_unreadable",
     "no se pudo leer el archivo: comprueba que la unidad sigue conectada y que puedes abrir el "
     "archivo, y vuelve a escanear"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "DETENER"},
    {"scan_stopped", "Escaneo detenido. No se modificó nada."},
    {"copy_stopped",
     "Biblioteca limpia detenida: {copied} estilos copiados, {failed} errores de copia. El "
     "manifiesto indica lo que se hizo.\n\n{path}"},
    {"shown", "{shown} de {total} mostrados"},
    {"files_found", "{count} archivos de estilo encontrados"},
    {"time_left_seconds", "quedan unos {seconds} s"},
    {"time_left_minutes", "quedan unos {minutes} min"},
    {"language", "Idioma"},
    {"clean_mode_name", "Tipo de biblioteca limpia"},
    {"results_table", "Resultados"},
    {"copy_path", "Copiar ruta"},
};

// The `reason_` texts keep to one form: they begin in lower case and end without a full stop,
// unlike full messages such as `ready` or `select_first`. The three that count missing parts put
// the number after a colon, as in "intro mancanti: {count} su 3", so the same wording fits 1, 2 or
// 3 and no plural has to be chosen; `fill` has no means of choosing one. A new reason should
// follow both habits, or it will stand out beside its neighbours.
constexpr Entry IT[] = {
    {"subtitle", "Controlla una cartella di style o una chiavetta USB prima dell'uso"},
    {"choose", "SCEGLI CARTELLA O USB"},
    {"scan", "SCANSIONA"},
    {"export_csv", "RAPPORTO CSV"},
    {"export_json", "RAPPORTO JSON"},
    {"open_folder", "MOSTRA IN ESPLORA RISORSE"},
    {"clean_library", "CREA BIBLIOTECA PULITA"},
    {"save_choice", "Salva"},
    {"folder", "Cartella selezionata"},
    {"filter", "Filtro"},
    {"search", "Cerca nei risultati"},
    {"details", "Dettagli"},
    {"read_only", "SOLA LETTURA — nessun file viene eliminato, spostato, rinominato o modificato"},
    {"complete_help",
     "Completo = 3 intro, 4 variazioni e 3 ending. Gli style limitati possono essere ancora "
     "suonabili."},
    {"free", "Utilità locale gratuita — nessun account, licenza o Internet richiesti"},
    {"clean_location",
     "Scegli una cartella di destinazione esistente; lo scanner vi crea una nuova cartella della "
     "biblioteca"},
    {"save_complete", "Solo completi"},
    {"save_complete_limited", "Completi + limitati"},
    {"save_limited", "Solo limitati — da verificare"},
    {"destination_inside_source",
     "Scegli una posizione fuori dalla cartella di origine scansionata."},
    {"copying", "Creazione biblioteca pulita: {done}/{total}"},
    {"copy_done",
     "Biblioteca pulita pronta: {copied} style copiati, {failed} errori di copia.\n\n{path}"},
    {"copy_error", "Impossibile creare la biblioteca pulita: {error}"},
    {"all", "Tutti"},
    {"complete", "Completo"},
    {"limited", "Limitato"},
    {"bad", "Danneggiato/inutilizzabile"},
    {"duplicates", "Duplicati esatti"},
    {"variants", "Varianti musicali"},
    {"usable", "Style unici consigliati"},
    {"found", "Trovati"},
    {"readable", "Leggibili"},
    {"duplicate_copies", "Copie duplicate"},
    {"variant_groups", "Gruppi di varianti"},
    {"status", "Valutazione"},
    {"name", "Nome file"},
    {"format", "Formato"},
    {"tempo", "BPM"},
    {"meter", "Metro"},
    {"intros", "Intro"},
    {"mains", "Variazioni"},
    {"fills", "Fill"},
    {"endings", "Ending"},
    {"casm", "CASM"},
    {"advice", "Consiglio"},
    {"path", "Percorso"},
    {"yes", "Sì"},
    {"no", "No"},
    {"exact_duplicate", "Duplicato esatto"},
    {"include", "Includere"},
    {"choice", "A scelta"},
    {"exclude", "Non includere"},
    {"missing", "Sezioni mancanti"},
    {"same_as", "Esattamente uguale a"},
    {"variants_with", "Varianti musicali in questo gruppo"},
    {"error", "Errore"},
    {"ready", "Scegli una cartella o una chiavetta USB per iniziare."},
    {"counting", "Ricerca dei file di style…"},
    {"scanning", "Controllo: {done}/{total}"},
    {"processing", "Elaborazione dei risultati e confronto dei duplicati…"},
    {"done", "Completato: {total} file controllati. Nessun file è stato modificato."},
    {"nothing", "Nessun file di style supportato trovato."},
    {"no_styles_notice",
     "Nessun file di style in questa cartella o nelle sue sottocartelle. I file di style terminano "
     "con .sty, .prs, .sst o .bcs: scegli la cartella o la chiavetta USB che li contiene."},
    {"select_first", "Scegli prima una cartella."},
    {"scan_first", "Esegui prima una scansione."},
    {"saved", "Rapporto salvato: {path}"},
    {"save_error", "Impossibile salvare il rapporto: {error}"},
    {"report_inside_source",
     "Scegli per il rapporto una posizione fuori dalla cartella analizzata, e non al posto di un "
     "file di stile."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Perché"},
    {"reason_no_notes", "nessuna nota: lo style non contiene musica da suonare"},
    {"reason_no_casm",
     "nessun blocco CASM: la tastiera non può seguire i tuoi accordi con questo style (forse è un "
     "semplice file MIDI)"},
    {"reason_no_main",
     "nessuna variazione principale: lo style non ha Main A, B, C o D da suonare"},
    {"reason_intros_missing", "intro mancanti: {count} su 3"},
    {"reason_mains_missing", "variazioni mancanti: {count} su 4"},
    {"reason_endings_missing", "ending mancanti: {count} su 3"},
    {"reason_not_a_style_file",
     "non è un file di style o MIDI, oppure il suo inizio è danneggiato: copialo di nuovo dalla "
     "sua origine"},
    {"reason_invalid_header",
     "l'intestazione del file è danneggiata: copialo di nuovo dalla sua origine"},
    {"reason_unsupported_division",
     "il file usa un'impostazione di tempo che gli style non usano mai: probabilmente è "
     "danneggiato; copialo di nuovo dalla sua origine"},
    {"reason_missing_track",
     "manca una traccia annunciata dal file: probabilmente è stato troncato durante la copia; "
     "copialo di nuovo dalla sua origine"},
    {"reason_incomplete_track",
     "il file finisce a metà di una traccia: probabilmente è stato troncato durante la copia; "
     "copialo di nuovo dalla sua origine"},
    {"reason_too_many_events",
     "il file contiene molti più eventi MIDI di qualsiasi style: è danneggiato o non è uno style; "
     "copialo di nuovo dalla sua origine"},
    {"reason_unexpected_end_of_data",
     "una traccia finisce a metà di un valore: il file è danneggiato; copialo di nuovo dalla sua "
     "origine"},
    {"reason_invalid_length",
     "il file contiene una lunghezza impossibile: è danneggiato; copialo di nuovo dalla sua "
     "origine"},
    {"reason_incomplete_event",
     "una traccia finisce dove dovrebbe seguire un evento MIDI: il file è danneggiato; copialo di "
     "nuovo dalla sua origine"},
    {"reason_invalid_running_status",
     "i dati musicali sono sfasati: il file è danneggiato; copialo di nuovo dalla sua origine"},
    {"reason_incomplete_meta_event",
     "una traccia finisce a metà di un testo o di un marker: il file è danneggiato; copialo di "
     "nuovo dalla sua origine"},
    {"reason_incomplete_meta_data",
     "un testo o un marker va oltre la fine della sua traccia: il file è danneggiato; copialo di "
     "nuovo dalla sua origine"},
    {"reason_incomplete_sysex_data",
     "un'impostazione della tastiera (SysEx) va oltre la fine della sua traccia: il file è "
     "danneggiato; copialo di nuovo dalla sua origine"},
    {"reason_unsupported_status",
     "i dati musicali contengono un comando che i file di style non usano mai: il file è "
     "danneggiato; copialo di nuovo dalla sua origine"},
    {"reason_incomplete_channel_event",
     "una nota o un controller è troncato alla fine di una traccia: il file è danneggiato; copialo "
     "di nuovo dalla sua origine"},
    {"reason_tick_too_large",
     "la musica durerebbe un tempo impossibile: il file è danneggiato; copialo di nuovo dalla sua "
     "origine"},
    {"reason_file_too_small",
     "il file è quasi vuoto: non è stato copiato completamente; copialo di nuovo dalla sua "
     "origine"},
    {"reason_file_too_large",
     "il file supera 64 MB, molto più di qualsiasi style: non è uno style e non è stato letto"},
    {"reason_not_a_regular_file",
     "non è un file normale ma una cartella, un dispositivo o un file speciale con il nome di uno "
     "style: non può essere uno style; lascialo da parte"},
    {"reason_folder_missing",
     "la cartella scelta non esiste (più): collega l'unità e scegli di nuovo la cartella"},
    {"reason_index_unreadable",
     "il file di indice è danneggiato o non è un indice di style; resta invariato: scegli un altro "
     "file di indice"},
    {"reason_unreadable",
     "impossibile leggere il file: controlla che l'unità sia ancora collegata e che tu possa "
     "aprire il file, poi esegui di nuovo la scansione"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "FERMA"},
    {"scan_stopped", "Scansione interrotta. Nessun file è stato modificato."},
    {"copy_stopped",
     "Biblioteca pulita interrotta: {copied} style copiati, {failed} errori di copia. Il manifesto "
     "elenca ciò che è stato fatto.\n\n{path}"},
    {"shown", "{shown} di {total} mostrati"},
    {"files_found", "{count} file di style trovati"},
    {"time_left_seconds", "ancora circa {seconds} s"},
    {"time_left_minutes", "ancora circa {minutes} min"},
    {"language", "Lingua"},
    {"clean_mode_name", "Tipo di biblioteca pulita"},
    {"results_table", "Risultati"},
    {"copy_path", "Copia percorso"},
};

// The rows follow the same order as in the other tables. Lookup does not depend on it, but it lets
// a translator compare two languages row by row and spot a gap. A key must occur once per table:
// the index keeps the first row and drops a later one with the same key without any message. A
// text that has to show a real brace must double it, since a single one is read as part of a
// placeholder.
constexpr Entry PT[] = {
    {"subtitle", "Verifique uma pasta de estilos ou um pendrive antes de usar"},
    {"choose", "ESCOLHER PASTA OU USB"},
    {"scan", "ESCANEAR"},
    {"export_csv", "RELATÓRIO CSV"},
    {"export_json", "RELATÓRIO JSON"},
    {"open_folder", "MOSTRAR NO EXPLORADOR"},
    {"clean_library", "CRIAR BIBLIOTECA LIMPA"},
    {"save_choice", "Salvar"},
    {"folder", "Pasta selecionada"},
    {"filter", "Filtro"},
    {"search", "Pesquisar resultados"},
    {"details", "Detalhes"},
    {"read_only", "SOMENTE LEITURA — nenhum arquivo é apagado, movido, renomeado ou alterado"},
    {"complete_help",
     "Completo = 3 intros, 4 variações e 3 endings. Estilos limitados ainda podem ser tocáveis."},
    {"free", "Utilitário local gratuito — sem conta, licença ou internet"},
    {"clean_location",
     "Escolha uma pasta de destino existente; o scanner cria nela uma nova pasta de biblioteca"},
    {"save_complete", "Somente completos"},
    {"save_complete_limited", "Completos + limitados"},
    {"save_limited", "Somente limitados — revisar"},
    {"destination_inside_source", "Escolha um local fora da pasta de origem verificada."},
    {"copying", "Criando biblioteca limpa: {done}/{total}"},
    {"copy_done",
     "Biblioteca limpa pronta: {copied} estilos copiados, {failed} erros de cópia.\n\n{path}"},
    {"copy_error", "Não foi possível criar a biblioteca limpa: {error}"},
    {"all", "Todos"},
    {"complete", "Completo"},
    {"limited", "Limitado"},
    {"bad", "Danificado/inutilizável"},
    {"duplicates", "Duplicatas exatas"},
    {"variants", "Variantes musicais"},
    {"usable", "Estilos únicos recomendados"},
    {"found", "Encontrados"},
    {"readable", "Legíveis"},
    {"duplicate_copies", "Cópias duplicadas"},
    {"variant_groups", "Grupos de variantes"},
    {"status", "Avaliação"},
    {"name", "Nome do arquivo"},
    {"format", "Formato"},
    {"tempo", "BPM"},
    {"meter", "Compasso"},
    {"intros", "Intros"},
    {"mains", "Variações"},
    {"fills", "Fills"},
    {"endings", "Endings"},
    {"casm", "CASM"},
    {"advice", "Recomendação"},
    {"path", "Caminho"},
    {"yes", "Sim"},
    {"no", "Não"},
    {"exact_duplicate", "Duplicata exata"},
    {"include", "Incluir"},
    {"choice", "À escolha"},
    {"exclude", "Não incluir"},
    {"missing", "Seções ausentes"},
    {"same_as", "Exatamente igual a"},
    {"variants_with", "Variantes musicais neste grupo"},
    {"error", "Erro"},
    {"ready", "Escolha uma pasta ou pendrive para começar."},
    {"counting", "Procurando arquivos de estilo…"},
    {"scanning", "Verificando: {done}/{total}"},
    {"processing", "Processando os resultados e comparando duplicatas…"},
    {"done", "Concluído: {total} arquivos verificados. Nada foi alterado."},
    {"nothing", "Nenhum arquivo de estilo compatível encontrado."},
    {"no_styles_notice",
     "Nenhum arquivo de estilo nesta pasta ou em suas subpastas. Os arquivos de estilo terminam em "
     ".sty, .prs, .sst ou .bcs: escolha a pasta ou o pendrive que os contém."},
    {"select_first", "Escolha uma pasta primeiro."},
    {"scan_first", "Faça uma verificação primeiro."},
    {"saved", "Relatório salvo: {path}"},
    {"save_error", "Não foi possível salvar o relatório: {error}"},
    {"report_inside_source",
     "Escolha para o relatório um local fora da pasta verificada e que não substitua um arquivo de "
     "estilo."},
    // Why a style is not complete (app/logic/reasons.h)
    {"why", "Por quê"},
    {"reason_no_notes", "sem notas: o estilo não contém música para tocar"},
    {"reason_no_casm",
     "sem bloco CASM: o teclado não consegue seguir seus acordes com este estilo (talvez seja um "
     "simples arquivo MIDI)"},
    {"reason_no_main", "sem variação principal: o estilo não tem Main A, B, C nem D para tocar"},
    {"reason_intros_missing", "intros ausentes: {count} de 3"},
    {"reason_mains_missing", "variações ausentes: {count} de 4"},
    {"reason_endings_missing", "endings ausentes: {count} de 3"},
    {"reason_not_a_style_file",
     "não é um arquivo de estilo nem MIDI, ou seu início está danificado: copie-o de novo da "
     "origem"},
    {"reason_invalid_header", "o cabeçalho do arquivo está danificado: copie-o de novo da origem"},
    {"reason_unsupported_division",
     "o arquivo usa um ajuste de tempo que estilos nunca usam: provavelmente está danificado; "
     "copie-o de novo da origem"},
    {"reason_missing_track",
     "falta uma trilha que o arquivo anuncia: provavelmente foi cortado durante a cópia; copie-o "
     "de novo da origem"},
    {"reason_incomplete_track",
     "o arquivo termina no meio de uma trilha: provavelmente foi cortado durante a cópia; copie-o "
     "de novo da origem"},
    {"reason_too_many_events",
     "o arquivo contém muito mais eventos MIDI do que qualquer estilo: está danificado ou não é um "
     "estilo; copie-o de novo da origem"},
    {"reason_unexpected_end_of_data",
     "uma trilha termina no meio de um valor: o arquivo está danificado; copie-o de novo da "
     "origem"},
    {"reason_invalid_length",
     "o arquivo contém um comprimento impossível: está danificado; copie-o de novo da origem"},
    {"reason_incomplete_event",
     "uma trilha termina onde deveria vir um evento MIDI: o arquivo está danificado; copie-o de "
     "novo da origem"},
    {"reason_invalid_running_status",
     "os dados musicais estão desalinhados: o arquivo está danificado; copie-o de novo da origem"},
    {"reason_incomplete_meta_event",
     "uma trilha termina no meio de um texto ou marcador: o arquivo está danificado; copie-o de "
     "novo da origem"},
    {"reason_incomplete_meta_data",
     "um texto ou marcador ultrapassa o fim da sua trilha: o arquivo está danificado; copie-o de "
     "novo da origem"},
    {"reason_incomplete_sysex_data",
     "um ajuste do teclado (SysEx) ultrapassa o fim da sua trilha: o arquivo está danificado; "
     "copie-o de novo da origem"},
    {"reason_unsupported_status",
     "os dados musicais contêm um comando que arquivos de estilo nunca usam: o arquivo está "
     "danificado; copie-o de novo da origem"},
    {"reason_incomplete_channel_event",
     "uma nota ou um controlador está cortado no fim de uma trilha: o arquivo está danificado; "
     "copie-o de novo da origem"},
    {"reason_tick_too_large",
     "a música duraria um tempo impossível: o arquivo está danificado; copie-o de novo da origem"},
    {"reason_file_too_small",
     "o arquivo está quase vazio: não foi copiado por completo; copie-o de novo da origem"},
    {"reason_file_too_large",
     "o arquivo tem mais de 64 MB, muito mais do que qualquer estilo: não é um estilo e não foi "
     "lido"},
    {"reason_not_a_regular_file",
     "não é um arquivo comum, mas uma pasta, um dispositivo ou um arquivo especial com nome de "
     "estilo: não pode ser um estilo; deixe-o de fora"},
    {"reason_folder_missing",
     "a pasta escolhida não existe (mais): conecte a unidade e escolha a pasta de novo"},
    {"reason_index_unreadable",
     "o arquivo de índice está danificado ou não é um índice de estilos; fica inalterado: escolha "
     "outro arquivo de índice"},
    {"reason_unreadable",
     "não foi possível ler o arquivo: verifique se a unidade ainda está conectada e se você pode "
     "abrir o arquivo, e faça a verificação de novo"},
    // Stopping a job, progress, the shown rows, accessible names, the row menu
    {"stop", "PARAR"},
    {"scan_stopped", "Verificação interrompida. Nada foi alterado."},
    {"copy_stopped",
     "Biblioteca limpa interrompida: {copied} estilos copiados, {failed} erros de cópia. O "
     "manifesto lista o que foi feito.\n\n{path}"},
    {"shown", "{shown} de {total} exibidos"},
    {"files_found", "{count} arquivos de estilo encontrados"},
    {"time_left_seconds", "faltam cerca de {seconds} s"},
    {"time_left_minutes", "faltam cerca de {minutes} min"},
    {"language", "Idioma"},
    {"clean_mode_name", "Tipo de biblioteca limpa"},
    {"results_table", "Resultados"},
    {"copy_path", "Copiar caminho"},
};

using Index = std::unordered_map<std::string_view,
                                 std::unordered_map<std::string_view, const std::string_view*>>;

// Built once, on first use, from the constant tables.
const Index& index() {
  // A local static is initialised when control first reaches it, and C++ makes other threads that
  // arrive meanwhile wait until it is finished. No lock is needed here, and later calls just
  // return the finished map. If the construction threw, for example for lack of memory, the static
  // would count as not initialised and the next call would try again. The lambda is called on the
  // spot, so that a `const` object can be filled by a loop.
  static const Index built = [] {
    // The outer key is a language code and the inner key a text key, so one lookup takes two hash
    // searches, whatever the number of rows. Both kinds of key are views on characters held
    // elsewhere, which spares a string per row but requires those characters to live as long as
    // the map.
    Index result;
    // `TEXT` is defined further down but can be read here even when another global's initialiser
    // causes the first lookup: it is `constexpr`, so its value is in place before any code runs.
    // Taking each table by reference merely avoids a copy.
    for (const LanguageTable& table : TEXT) {
      // `operator[]` creates the inner map the first time a code is seen. A table without rows
      // would still get an entry here, so `find_text` would know the language but miss on each
      // key. Two tables with the same code would be merged into one inner map, with the earlier
      // table winning where their keys clash.
      auto& texts = result[table.code];
      // The loop variable has to be a reference: `&entry.text` is stored for the life of the
      // program, and the address of a copy's member would dangle as soon as the loop moved on.
      // `emplace` does nothing when the key is already there, which is why the first of two equal
      // keys wins; `operator[]` with an assignment would let the last one win instead.
      for (const Entry& entry : table.entries) texts.emplace(entry.key, &entry.text);
    }
    // Leaving the lambda may move the map, which does no harm to the stored pointers: they lead to
    // rows of the constant tables, not to memory inside `result`.
    return result;
  }();
  // The result is a reference to the one shared map, so callers do not copy it. It is `const`, and
  // since reading a standard container from several threads at once is allowed while nobody
  // writes, lookups need no lock.
  return built;
}

}  // namespace

// Joins each code to its table, and is the one list that `index` walks: an array that is not named
// here cannot be found by any lookup. The order of the rows has no effect on lookups. To add a
// language, write its array, add a row and raise the 7, also where the header declares `TEXT`, as
// the size is part of the type. More rows than the number allows do not compile, while fewer would
// leave an empty element at the end. The outer braces belong to `std::array`, the inner ones to
// the array it wraps.
constexpr std::array<LanguageTable, 7> TEXT{{
    {"nl", NL},
    {"en", EN},
    {"de", DE},
    {"fr", FR},
    {"es", ES},
    {"it", IT},
    {"pt", PT},
}};

// Leads from a language's name back to its code, the reverse of how a code is used for
// `find_text`. Unlike `TEXT`, this map is filled by code at program start, so an initialiser of a
// global in another source file must not count on it being ready. It is `const`, so `operator[]`
// is not available: look a name up with `find` or `at`, and handle a name that is not listed.
// Iterating gives the names in byte order, not in the order of `LANGUAGE_NAMES`.
const std::map<std::string_view, std::string_view> LANGUAGE_BY_NAME = [] {
  // Keys and values are both views, so nothing is copied but pointers and lengths; the characters
  // behind `LANGUAGE_NAMES` must therefore outlive the map.
  std::map<std::string_view, std::string_view> result;
  // Names have to be unique for this direction to work. If two entries shared a name, `emplace`
  // would keep the code of the first and ignore the second. Two names for one code, on the other
  // hand, would both be kept.
  for (const LanguageName& language : LANGUAGE_NAMES) result.emplace(language.name, language.code);
  // Returning the local map by value fills the constant in one step; the map is not reachable by
  // other code in a half-filled state through this function's own result.
  return result;
}();

// Finds one text in one language without any fallback, which is left to `tr`. The result is a
// pointer so that two cases stay apart: null means that the language or the key is unknown, while
// a row whose text is empty gives a valid pointer to an empty view. The pointer leads into the
// constant tables; it stays valid for the whole run and must not be freed. Matching is exact and
// case-sensitive: "nl" finds the Dutch table, "NL" and "nl-BE" find nothing.
const std::string_view* find_text(std::string_view language, std::string_view key) {
  // The first call in the program pays for building the index over all the tables; from then on
  // this is just a reference to it.
  const Index& all = index();
  // `find` rather than `operator[]`: the index is `const`, and asking for an unknown language must
  // not add an empty entry to it. Searching by view also means that no temporary string is made.
  auto table = all.find(language);
  // This test has to come before the next line, because `table->second` on the end iterator is
  // undefined behaviour. The caller cannot tell from the null whether the language or the key was
  // missing.
  if (table == all.end()) return nullptr;
  // Searches just the rows of the chosen language. A key that exists in another table alone is a
  // miss here.
  auto text = table->second.find(key);
  // `text` is an iterator into the inner map, and its `second` is the stored pointer to the row's
  // text. The end iterator has no such member to read, so it is replaced by null first.
  return text == table->second.end() ? nullptr : text->second;
}

// Builds a copy of the text with each `{name}` replaced by the value of that name, in one pass
// from left to right. `{{` and `}}` stand for single braces. Should the pattern be broken or a
// value be missing, the function gives up and returns the text exactly as it came in, with nothing
// replaced, so a caller sees either a complete result or the raw pattern and no mixture. It
// reports no error. Values that the text does not mention are ignored, so a caller may pass more
// than one language's wording uses.
std::string fill(std::string_view text, std::initializer_list<Fill> values) {
  // Collects the output apart from the input, since a failure later in the text must still be able
  // to return the input untouched.
  std::string result;
  // A first guess at the size, not a limit. "Checking: {done}/{total}" has 24 bytes and with 7 and
  // 120 gives "Checking: 7/120", which has 15; a long path in place of `{path}` makes the string
  // grow beyond the reserve by itself.
  result.reserve(text.size());
  // Index of the next byte to read. Traced on "Checking: {done}/{total}": bytes 0 to 9 are copied,
  // the placeholder at 10 moves the index to 16, the slash moves it to 17, and the second
  // placeholder moves it to 24, which is the length and ends the loop.
  std::size_t pos = 0;
  // At the top of each round `result` holds the finished form of everything before `pos`. Every
  // path through the body either returns or moves `pos` forward by at least one, so the loop ends.
  // An empty text skips it and gives an empty string.
  while (pos < text.size()) {
    // Working byte by byte is correct for UTF-8: the bytes of a multi-byte character all have
    // their high bit set, so none of them can equal a brace. The letters of "é" or the dash "—"
    // are simply copied one byte after the other.
    const char c = text[pos];
    // A closing brace met here does not end a placeholder, because the code further down jumps
    // past that one itself. It must therefore be the first half of a doubled brace, or a mistake
    // in the pattern.
    if (c == '}') {
      // The length test comes first because a `string_view` need not have a terminating zero:
      // reading `text[pos + 1]` at the last byte would go past its end. With a brace as the last
      // byte the condition fails and the pattern counts as broken.
      if (pos + 1 < text.size() && text[pos + 1] == '}') {
        // The pair yields one brace. In "{{name}}" this handles the end and the opening case below
        // handles the start, so the output is "{name}" and no value is looked up.
        result += '}';
        // Both bytes are used up together. Moving by one would meet the second brace again on the
        // next round and take it for a lone one.
        pos += 2;
        // Starts the next round, so that the return just below is reached for a single brace and
        // not for a pair.
        continue;
      }
      // What was collected so far is dropped. For "{count}}" with 5 for `count`, `result` already
      // holds "5" at this point, yet the caller gets "{count}}" back. The view is turned into a
      // new string, so the result does not depend on the life of the input.
      return std::string(text);  // a lone closing brace
    }
    // With the closing brace dealt with above, anything other than an opening one is ordinary
    // text. What remains below this block can thus assume that `c` is `{`.
    if (c != '{') {
      // Copied as it stands, line breaks included: the two `\n` before `{path}` in `copy_done` are
      // single bytes by now and need no treatment.
      result += c;
      // One byte, not one character; the remaining bytes of a longer UTF-8 character take the same
      // path on the following rounds.
      ++pos;
      continue;
    }
    // The doubled brace must be tested before a name is looked for. Otherwise the search for the
    // end of the name would stop at the second `{` at once and the whole text would be given up as
    // broken. Pairs are taken from the left: in "{{{count}}}" the first two give a brace, the
    // third opens the placeholder, and with 5 the result is "{5}".
    if (pos + 1 < text.size() && text[pos + 1] == '{') {
      // One brace goes out as plain text. What follows it is read like any other text, so
      // "{{count" gives "{count" even though nothing closes it.
      result += '{';
      // Skips the second brace too; left in place, it would open a placeholder on the next round.
      pos += 2;
      continue;
    }
    // Looks for either kind of brace, not just the closing one, so that a forgotten end is
    // noticed. In "{done/{total}" the search stops at the second `{` instead of taking
    // "done/{total" for a name. When the opening brace is the last byte, the search starts at the
    // end of the text and finds nothing, which is allowed.
    const std::size_t close = text.find_first_of("{}", pos + 1);
    // Two ways to be broken: no brace follows at all, as in "{done", or the next one opens again.
    // The test for `npos` has to stand first, since `text[close]` with that value would read far
    // outside the text. As with a lone closing brace, the whole text goes back unfilled.
    if (close == std::string_view::npos || text[close] != '}') return std::string(text);
    // The name runs from just after the opening brace to just before the closing one. With the
    // braces at 10 and 15 it starts at 11 and has 15 - 10 - 1 = 4 bytes, which is "done". Spaces
    // and colons count as part of the name, so "{ done }" or "{done:3}" would not match a value
    // called `done`; there are no format options. It is a view on `text`, so nothing is allocated.
    const std::string_view name = text.substr(pos + 1, close - pos - 1);
    // Null stands for "no value of that name". A pointer keeps this apart from a value that is
    // present but empty, which is a valid replacement and simply adds nothing.
    const Fill* found = nullptr;
    // The list is searched from its start for each placeholder, which lets the same name be used
    // more than once in a text. The texts in the tables have at most three placeholders, so a
    // plain search over the handful of values suffices.
    for (const Fill& value : values) {
      // Compares the contents of the whole name, not a prefix and not ignoring case: `count` does
      // not match `Count` or `counts`.
      if (value.name == name) {
        // Points into the caller's list, which exists at least until this function returns; the
        // pointer is used below and not kept.
        found = &value;
        // Stops at the first match, so if the caller passes the same name twice, the earlier value
        // is used.
        break;
      }
    }
    // Keeps the gap visible instead of leaving a hole in the sentence: `saved` without a `path`
    // comes back as "Report saved: {path}". This also applies when other placeholders did have
    // values; "{shown} of {total} shown" with `shown` alone returns that very text, not "12 of
    // {total} shown". With both 12 and 340 it gives "12 of 340 shown".
    if (found == nullptr) return std::string(text);  // a placeholder without a value
    // The value goes straight to the output and is not read again for braces. A folder whose name
    // contains "{total}" or a single brace is therefore shown literally, and can neither pull in
    // another value nor make the pattern count as broken. Callers must not double the braces in
    // their values, or both would show.
    result += found->value;
    // Continues after the closing brace. Stopping on it would send it to the test for lone closing
    // braces and return the text unfilled.
    pos = close + 1;
  }
  // Reached when the whole text was read without a fault, so each placeholder has been replaced
  // and each doubled brace reduced to one.
  return result;
}

std::string tr(std::string_view language, std::string_view key,
               std::initializer_list<Fill> values) {
  // A language without a table reads the English one; a key missing from a
  // table falls back to English, then to the key itself.
  const std::string_view* text = find_text(language, key);
  // Runs after a miss of either kind, unknown language or unknown key, because `find_text` gives
  // null for both. A row that exists but is empty is not a miss and stays empty. If the chosen
  // language is the fallback one already, the same search is repeated and misses again, which
  // costs a little time but changes nothing. Example: for "nl" and `yes` the first search gives
  // "Ja"; for a code without a table this line gives "Yes".
  if (text == nullptr) text = find_text(FALLBACK_LANGUAGE, key);
  // An unknown key is shown under its own name, so a typing error such as `no_such_key` is visible
  // in the window and does not stop the program. The key takes the same way through `fill` as a
  // real text: one without braces comes out unchanged, and so the values passed with it are
  // ignored. The result is a new string that the caller owns, independent of the tables and of the
  // arguments.
  return fill(text != nullptr ? *text : key, values);
}

}  // namespace scanner_app::catalogue
