#pragma once
// Why a user command failed, in the plain words the run tells at its end.

#include <string_view>

#include "installer/user_command.h"
#include "platform/refusal.h"

// The words for why the disk refused a command: what it names is a move's
// source or target, or an append's file.
std::string_view RefusalWords(platform::Refusal why, UserCommand command);
