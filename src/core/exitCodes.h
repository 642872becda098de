// The process exit codes of the program, one name each.
#pragma once

namespace kc {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // a check failed, a file can't be opened, help shown
inline constexpr int kExitUsage = 2;         // the option parser refused the command line
inline constexpr int kExitScoreInput = 3;    // a key or copy that cannot be scored
inline constexpr int kExitProgressFile = 4;  // the progress file cannot be read or written
inline constexpr int kExitRecording = 5;     // a recording holds no Morse that can be decoded
inline constexpr int kExitListSyntax = 7;    // misplaced "-" or bad range; unknown option-file name
inline constexpr int kExitWrite = 9;  // output file can't be created or written; lesson too short
inline constexpr int kExitFewWords = 54;  // fewer matched words than prosigns
inline constexpr int kExitFewWordsOrdered = 56;
inline constexpr int kExitFormat = 77;  // display format or delimiter prosign
inline constexpr int kExitStar = 98;    // "*" outside the delimiter option
inline constexpr int kExitValue = 99;   // nothing to do, malformed values
inline constexpr int kExitEmptyPool = 666;
// A fault of the program itself that no refusal foresaw (memory exhausted,
// a thread that could not start): reported, never an abort.
inline constexpr int kExitInternal = 70;
// A live run stopped by a signal (Ctrl-C, SIGTERM) ends with 128 + its
// number, as a shell reports a program the signal killed.
inline constexpr int kExitSignalBase = 128;

}  // namespace kc
