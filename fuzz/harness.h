// One run of the entry routine on a small sound network in a scratch folder, with the bytes
// of a fuzz input standing for one of its files. Shared by the fuzz targets and by the test
// that replays the kept findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvo8::fuzz {

enum class Target { Ini, Control, Sections, Key, Primary, Secondary };

// The target of a name: ini, control, sections, key, primary, secondary. False if none.
bool target_named(const std::string& name, Target& t);

// The network's files come from base/ beside the seeds (folder `seeds`, one folder per
// target, each holding a file "base"); `data` replaces the target's part:
//   ini        the whole INI file ('/' turned into '_', so every name stays in the folder)
//   control    the title line and the control line in front of the base section records
//   sections   the section records behind the base title and control line
//   key        the key file
//   primary    the primary point file
//   secondary  the secondary point file (the control line asks for it)
// Returns 0 when the run kept its promises (code 0 with the success texts, or a code other
// than 0 with a message in line 1), else 1; ierr, when given, receives the run's code.
int run_once(const std::string& seeds, Target t, const uint8_t* data, std::size_t size,
             int32_t* ierr_out = nullptr);

}  // namespace tarvo8::fuzz
