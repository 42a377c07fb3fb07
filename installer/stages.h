#pragma once
#include "installer/run.h"

// Asks for the destination and makes it with up to three missing parents.
void CreateInstallDir(Run& run);
// Makes the directories and writes the files of the install-script section.
void TransferFiles(Run& run);
// Carries out the move: and addini: commands of the user-script section.
void RunUserScript(Run& run);
