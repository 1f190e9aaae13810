#pragma once
// The command behind File → Archived protocols…: shows the archive window
// for the archive folder in force. Without one, it says so and offers the
// archive settings first; a folder that is gone is told.
class CommandWindow;

void BrowseArchiveCommand(CommandWindow &window);
