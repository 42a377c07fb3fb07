#pragma once
// How the picture goes to a run's output.

namespace platform {

enum class OutputForm {
  kText,     // a file or pipe: the final screen as text at exit
  kPicture,  // a terminal: drawn while running
  kLines,    // a terminal that cannot draw (TERM dumb or unset) but takes the
             // keys: the run as plain lines, then the final screen as text
};

}  // namespace platform
