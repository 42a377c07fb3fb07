#pragma once
// vlpack's commands. Each takes the arguments after its name, writes its
// results to out and its messages to err, and returns the exit code.

#include <ostream>
#include <string>
#include <vector>

namespace vlpack {

int BuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int ListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage of one command ("build", "check", "list"), or of them all.
std::string Usage(const std::string& command);

}  // namespace vlpack
