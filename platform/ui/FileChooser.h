#pragma once
// The file dialog the exchange menus ask with. A test (or another front end)
// puts its own chooser in place, so that no dialog of the desktop is needed.
#include <QString>
#include <functional>

class QWidget;

enum class FileChoice { Open, Save };
// The chosen path; empty when the user cancelled.
using FileChooser = std::function<QString(QWidget* parent, FileChoice choice, const QString& caption,
                                          const QString& filters)>;

QString chooseFile(QWidget* parent, FileChoice choice, const QString& caption, const QString& filters);
// Where the desktop's dialog starts for a file to save: the user's documents
// folder (the home folder when there is none), never the course folder,
// which every user of a shared course may write, and put links in.
QString saveFolder();
// An empty chooser brings back the desktop's file dialog.
void setFileChooser(FileChooser chooser);
