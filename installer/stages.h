#pragma once
#include "common/short_text.h"
#include "installer/run.h"

// Finds "[install info]" and reads the section to its end line: the pack's
// name, the title (shown at once) and the total bytes. A script that ends or
// fails to read first stops the run with "Log-file corrupt !".
void ReadInstallInfo(Run& run);
// Asks for the destination and makes it with up to three missing parents.
void CreateInstallDir(Run& run);
// Makes the directories and writes the files of the install-script section.
void TransferFiles(Run& run);
// Carries out the move: and addini: commands of the user-script section.
void RunUserScript(Run& run);

// The user commands, each given its whole script line.
void MoveCommand(Run& run, const common::ShortText& line);
void AddIniCommand(Run& run, const common::ShortText& line);
