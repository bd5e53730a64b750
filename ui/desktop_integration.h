// Lamelor on a Linux desktop: the model named on the command line, files
// dropped on the window, and the names and icon by which menus and task bars
// know the window.
#pragma once

#include <QStringList>
#include <optional>
#include <string>

class QMimeData;
class TForm1;

// The id of the desktop entry (packaging/<lang>/org.lamelor.Lamelor.desktop),
// of the AppStream metadata and of the icon.
inline constexpr char kDesktopEntryId[] = "org.lamelor.Lamelor";

// Ties the application to its desktop entry (the Wayland app id) and gives
// every window of the program, boxes included, the Lamelor icon.
void SetDesktopIdentity();

// The model file named on the command line (`lamelor MODEL.stl`, as the
// desktop entry's `Exec=lamelor %f` starts it), made absolute as the open
// dialog gives it. `arguments` are what Qt left of the command line, the
// program first; options are skipped ("--" ends them) and only the first file
// counts. Nothing when no file is named.
std::optional<std::string> ModelFileArgument(const QStringList& arguments);

// Opens the file named in `arguments` in `window` as Browse would, once the
// message loop runs (so that any box it shows sits over the window).
void OpenModelFileArgument(TForm1& window, const QStringList& arguments);

// The one local file a drag carries, or nothing (no file, several files, a
// remote address).
std::optional<std::string> DroppedModelFile(const QMimeData* data);

// From now on a file dropped anywhere on the window, fields included, loads as
// Browse would load it; while Browse is off (a run is going) drops are refused.
void AcceptModelDrops(TForm1& window);
