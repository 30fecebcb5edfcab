#pragma once

class QMessageBox;

// Room in a message box for its whole title: the desktop writes "<title> — <application>" in
// the title bar and cuts the middle out of a title wider than the box ("Delete … antorel").
namespace vantorel::TitleRoom {

// Makes the box at least as wide as its title bar needs, with the title set before this call.
void apply(QMessageBox* box);

} // namespace vantorel::TitleRoom
