// The controls the sheet's pages build: each named for the tests and the
// sheet's memory of it, and the messages a page shows.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

#include "workbench/shell/settings/settingsrules.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

QComboBox* combo_of(QWidget* parent, const char* name, const char* const* texts, size_t count);
QSpinBox* spin_of(QWidget* parent, const char* name, int low, int high);
QCheckBox* check_of(QWidget* parent, const char* text, const char* name);
QLineEdit* edit_of(QWidget* parent, const char* name, bool read_only = false);
// A refusal, or the question before an entry goes (true: Yes).
void show_box(const SettingsBox& box);
bool ask_remove(const SettingsBox& box);
// A list above a row of buttons.
QHBoxLayout* list_with_buttons(QWidget* page, QTreeWidget* list);
QPushButton* button_of(QWidget* page, QHBoxLayout* row, const char* text, std::function<void()> action);
// Buttons that act on the selected row are enabled only while there is
// one, so that none of them is a button that does nothing.
void enable_with_selection(QTreeWidget* list, std::initializer_list<QPushButton*> buttons);
