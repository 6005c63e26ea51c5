// Error codes of a run (IERR). 0 is success; the step that fails sets the code and the
// message lines. Codes 70 to 99 are this system's own, for what no other code covers: input
// the readers cannot use (70 to 79, 81), outputs another run holds or that would destroy a
// file of the run, and files that fail after their open or at their naming (80, 84, 85, 90 to
// 94), and runs the machine stops (82, 83).
#pragma once

#include <cstdint>

namespace tarvo8 {

enum ErrorCode : int32_t {
  kOk = 0,
  kSectionFormat = 1,        // **2018**
  kTooManyClients = 2,       // **2017**
  kTooManyObservers = 3,     // **2016**
  kTooManyInstruments = 4,   // **2014**
  kTooManyRods = 5,          // **2019**
  kZeroDistance = 6,         // **2020**
  kNegativeKey = 7,          // **2015**
  kBadSectionRecord = 8,     // **2100**
  kTooManyPoints = 9,        // **2013**
  kTooManySections = 11,     // **2012**
  kSectionsEnd = 12,         // sections file ends before its end record; also **2021**
  kSupplementaryOnly = 13,   // switch 10 = 2
  kSingularMatrix = 15,
  kLineCount1 = 20,          // **2052**
  kLineCount2 = 21,          // **2052**
  kSpurEntryMissing = 22,    // **2028**
  kSpurFootMissing = 23,     // **2027**
  kTooManyLoops = 37,
  kOpenSections = 39,
  kGravityFileWritten = 40,
  kOpenGravityFile = 41,
  kGravityStop = 43,
  kGravityMissing = 44,
  kOpenListing = 45,
  kOpenPrimary = 46,
  kOpenKeyFile = 47,
  kOpenUpdateFile = 48,
  kOpenProcedureFile = 49,
  kOpenNetMap = 50,
  kOpenSecondary = 51,
  kIniOpen = 55,
  kDiagnosisWithUpdate = 56,
  kPrimaryEmpty = 60,
  kSecondaryEmpty = 61,
  kPrimaryKeyword = 62,
  kSecondaryKeyword = 63,
  kPrimaryHeader = 64,
  kSecondaryHeader = 65,

  // This system's own codes.
  kNoTitleLine = 70,          // the sections file ends before its title line
  kNoControlLine = 71,        // the sections file ends before its control line
  kBadControlField = 72,      // a field of the fixed-form control line is not a whole number
  kBadKindOfMeasurement = 73, // column 37 of a section record is neither a digit nor blank
  kBadUnitSwitch = 74,        // switch 21 or 22 outside 0 to 9
  kTooManyLines = 75,         // **2051**: more lines than MAXLIN
  kNoFreeSection = 76,        // **2022**: a point's section list has no free section left
  kSectionWithoutStart = 77,  // **2023**: a section whose first point is 0
  kNodeFreePart = 78,         // sections on no line: a part of the network without any node
  kLineSequenceFull = 79,     // line entries and parked spurs exceed MAXSTR
  kOutputLocked = 80,         // an output is locked by another run (file named; nothing emptied)
  kIniValueTooLong = 81,      // the name of a file the run opens has text beyond column 256 in
                              // the INI file (key named; no output opened)
  kNameTakenMeanwhile = 84,   // a result file's name no longer holds what the run found there
                              // (file and temporary file named; nothing replaced)
  kOutputIsStandardStream = 85,  // an output is the file the program's standard output or
                                 // error writes to (file named; nothing written)

  // Files that fail after their open, and outputs that would destroy a file of the run.
  kLineTooLong = 90,          // an input line longer than 65536 bytes (file and line named)
  kReadError = 91,            // an input cannot be read on (file and line named)
  kWriteError = 92,           // a write, flush or close of an output fails (file named)
  kOutputIsInput = 93,        // an output names an input of the run (both named; nothing opened)
  kOutputsOneFile = 94,       // two outputs name one file (both named; nothing opened)

  // Runs the machine stops, not the input: the entry routine catches the failure, closes
  // every unit and returns the code.
  kOutOfMemory = 82,          // the run ran out of memory (an allocation failed)
  kInternalError = 83,        // any other exception stopped the run
};

}  // namespace tarvo8
