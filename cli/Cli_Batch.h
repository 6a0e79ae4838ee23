#pragma once
// The files of one command line, up to N at once, each file's outcome told in the order of the
// command line. Files that could touch the same file are converted one after the other.
#include "app/Main_Dispatch.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// For every file, the earlier files it must wait for: those naming the same file (by device and
// inode, so "a.log", "./a.log" and a link to it are one file), those whose outputs would have
// the same names, and those that could write or delete the file it reads. Run in this order,
// the files give exactly what one after the other gives.
// With an outputDir, every output goes there instead of beside its input.
std::vector<std::vector<std::size_t>> Cli_BatchWaits(ConversionMode mode, const std::vector<std::string>& files,
                                                     const std::string& outputDir = {});

// With every output in one folder, two different inputs of one name (a/x.log and b/x.log) would
// write the same names, the later over the earlier: the first such pair, if any.
std::optional<std::pair<std::size_t, std::size_t>> Cli_OutputClash(ConversionMode mode, const std::vector<std::string>& files,
                                                                   const std::string& outputDir);

// Calls run(i) for i = 0 .. count-1 on up to `jobs` threads (the calling thread among them; it
// alone when jobs is 1), each once the files it waits for have run, the lowest ready one first.
// finished(i) follows for every i in the order 0, 1, 2, ..., once i and all before it have run,
// one call at a time. run must not throw; a throw counts as a finished run.
void Cli_RunBatch(std::size_t count, unsigned jobs, const std::vector<std::vector<std::size_t>>& waits,
                  const std::function<void(std::size_t)>& run, const std::function<void(std::size_t)>& finished);
