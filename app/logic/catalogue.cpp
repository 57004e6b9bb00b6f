// The seven language tables of the catalogue and the lookup and filling of
// texts. The source is UTF-8; "—" is the em dash, "…" the single ellipsis.
#include "app/logic/catalogue.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace scanner_app::catalogue {
namespace {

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
    {"select_first", "Kies eerst een map."},
    {"scan_first", "Voer eerst een scan uit."},
    {"saved", "Rapport opgeslagen: {path}"},
    {"save_error", "Rapport kon niet worden opgeslagen: {error}"},
};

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
    {"select_first", "Choose a folder first."},
    {"scan_first", "Run a scan first."},
    {"saved", "Report saved: {path}"},
    {"save_error", "Could not save report: {error}"},
};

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
    {"select_first", "Wählen Sie zuerst einen Ordner."},
    {"scan_first", "Führen Sie zuerst einen Scan durch."},
    {"saved", "Bericht gespeichert: {path}"},
    {"save_error", "Bericht konnte nicht gespeichert werden: {error}"},
};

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
    {"select_first", "Choisissez d'abord un dossier."},
    {"scan_first", "Lancez d'abord une analyse."},
    {"saved", "Rapport enregistré : {path}"},
    {"save_error", "Impossible d'enregistrer le rapport : {error}"},
};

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
    {"select_first", "Elige primero una carpeta."},
    {"scan_first", "Realiza primero un escaneo."},
    {"saved", "Informe guardado: {path}"},
    {"save_error", "No se pudo guardar el informe: {error}"},
};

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
    {"select_first", "Scegli prima una cartella."},
    {"scan_first", "Esegui prima una scansione."},
    {"saved", "Rapporto salvato: {path}"},
    {"save_error", "Impossibile salvare il rapporto: {error}"},
};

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
    {"select_first", "Escolha uma pasta primeiro."},
    {"scan_first", "Faça uma verificação primeiro."},
    {"saved", "Relatório salvo: {path}"},
    {"save_error", "Não foi possível salvar o relatório: {error}"},
};

using Index = std::unordered_map<std::string_view,
                                 std::unordered_map<std::string_view, const std::string_view*>>;

// Built once, on first use, from the constant tables.
const Index& index() {
  static const Index built = [] {
    Index result;
    for (const LanguageTable& table : TEXT) {
      auto& texts = result[table.code];
      for (const Entry& entry : table.entries) texts.emplace(entry.key, &entry.text);
    }
    return result;
  }();
  return built;
}

}  // namespace

constexpr std::array<LanguageTable, 7> TEXT{{
    {"nl", NL},
    {"en", EN},
    {"de", DE},
    {"fr", FR},
    {"es", ES},
    {"it", IT},
    {"pt", PT},
}};

const std::map<std::string_view, std::string_view> LANGUAGE_BY_NAME = [] {
  std::map<std::string_view, std::string_view> result;
  for (const LanguageName& language : LANGUAGE_NAMES) result.emplace(language.name, language.code);
  return result;
}();

const std::string_view* find_text(std::string_view language, std::string_view key) {
  const Index& all = index();
  auto table = all.find(language);
  if (table == all.end()) return nullptr;
  auto text = table->second.find(key);
  return text == table->second.end() ? nullptr : text->second;
}

std::string fill(std::string_view text, std::initializer_list<Fill> values) {
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '}') {
      if (pos + 1 < text.size() && text[pos + 1] == '}') {
        result += '}';
        pos += 2;
        continue;
      }
      return std::string(text);  // a lone closing brace
    }
    if (c != '{') {
      result += c;
      ++pos;
      continue;
    }
    if (pos + 1 < text.size() && text[pos + 1] == '{') {
      result += '{';
      pos += 2;
      continue;
    }
    const std::size_t close = text.find_first_of("{}", pos + 1);
    if (close == std::string_view::npos || text[close] != '}') return std::string(text);
    const std::string_view name = text.substr(pos + 1, close - pos - 1);
    const Fill* found = nullptr;
    for (const Fill& value : values) {
      if (value.name == name) {
        found = &value;
        break;
      }
    }
    if (found == nullptr) return std::string(text);  // a placeholder without a value
    result += found->value;
    pos = close + 1;
  }
  return result;
}

std::string tr(std::string_view language, std::string_view key,
               std::initializer_list<Fill> values) {
  // A language without a table reads the English one; a key missing from a
  // table falls back to English, then to the key itself.
  const std::string_view* text = find_text(language, key);
  if (text == nullptr) text = find_text(FALLBACK_LANGUAGE, key);
  return fill(text != nullptr ? *text : key, values);
}

}  // namespace scanner_app::catalogue
