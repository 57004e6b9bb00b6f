// The widgets of the main window that its code talks to, grouped by the
// region that builds them (window_layout.cpp), top to bottom. All are owned by
// the main window; each carries its field name as its object name, which is
// how tests find it. A new widget goes into the group of its region and is
// made by that region's builder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/window/core_names.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace app_window {

class ActivityBar;
class ResultsModel;

struct SummaryCard {
  QFrame* card = nullptr;     // object name "summary_card_KEY"; a click sets its filter
  QLabel* value = nullptr;    // object name "summary_value_KEY"
  QLabel* caption = nullptr;  // object name "summary_caption_KEY"
};

struct WindowWidgets {
  // The area above the table: the header, the controls panel and the summary
  // cards, which scrolls in a window too low for them.
  QScrollArea* top_area = nullptr;

  // Header.
  QWidget* header = nullptr;
  QGridLayout* header_grid = nullptr;
  QBoxLayout* header_lines = nullptr;  // title, subtitle, version: one under the other, or a line
  QWidget* language_corner = nullptr;
  QLabel* title_label = nullptr;
  QLabel* subtitle_label = nullptr;
  QLabel* version_label = nullptr;
  QComboBox* language_combo = nullptr;

  QFrame* controls_panel = nullptr;

  // Controls panel, button row 1.
  QPushButton* choose_button = nullptr;
  QPushButton* scan_button = nullptr;
  QPushButton* stop_button = nullptr;  // shown only while a job runs
  QLabel* clean_mode_caption = nullptr;
  QComboBox* clean_mode_combo = nullptr;
  QPushButton* clean_button = nullptr;
  QPushButton* csv_button = nullptr;
  QPushButton* json_button = nullptr;

  // Controls panel, button row 2.
  QLabel* folder_caption = nullptr;
  QLabel* folder_label = nullptr;
  QPushButton* open_button = nullptr;
  QPushButton* website_button = nullptr;

  // Controls panel, activity strip.
  QFrame* activity_frame = nullptr;
  QLabel* activity_indicator = nullptr;
  QLabel* status_label = nullptr;
  ActivityBar* progress = nullptr;
  QLabel* progress_label = nullptr;      // files found, file under way, time left
  QPushButton* report_button = nullptr;  // shows a saved report; with its status line only

  // Summary cards, by summary key.
  QWidget* summary_row = nullptr;
  std::map<std::string, SummaryCard, std::less<>> summary_labels;

  // Filter row.
  QLabel* filter_caption = nullptr;
  QComboBox* filter_combo = nullptr;
  QCheckBox* group_check = nullptr;  // each group's rows together (duplicates, variants)
  QLabel* shown_label = nullptr;     // "N of M shown"
  QLabel* choices_label = nullptr;   // how many choices the player made
  QLabel* search_caption = nullptr;
  QLineEdit* search_entry = nullptr;

  // Results table.
  QTableView* tree = nullptr;
  ResultsModel* results_model = nullptr;
  QLabel* table_notice = nullptr;  // over the empty table: a stopped scan, a folder without styles

  // Detail panel.
  QFrame* detail_panel = nullptr;
  QBoxLayout* detail_panel_lines = nullptr;  // the title over the area, or beside it
  QLabel* detail_title = nullptr;
  QScrollArea* detail_area = nullptr;
  QVBoxLayout* detail_lines = nullptr;  // detail_label and what goes under it
  QLabel* detail_label = nullptr;
  QLabel* reason_label = nullptr;  // why the selected style is not complete
  // The selected style's sections: the title, each group's name and its
  // slots, in the order of section_strip.
  QWidget* section_strip = nullptr;
  QLabel* strip_title = nullptr;
  std::vector<QLabel*> strip_groups;
  std::vector<QLabel*> strip_slots;

  // Over the window while a folder is dragged over it.
  QLabel* drop_notice = nullptr;

  // Footer.
  QLabel* read_only_label = nullptr;
  QLabel* help_label = nullptr;
};

}  // namespace app_window
