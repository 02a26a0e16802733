// ftpprobe's local mode: runs the real local copy, move and delete workers
// on drive-letter paths, answering their questions from the command line.
//
//   ftpprobe local copy|move SRC... DESTFOLDER [--answer yes|no|yes-all|cancel]
//                            [--on-failure ok|cancel]
//   ftpprobe local delete ITEM... [--on-failure ok|cancel]
//
// argv[0] is "local". Exit status: 0 done, 1 done with failures, 2 a bad
// command line, 3 cancelled.
#pragma once

int RunLocalCommand(int argc, char** argv);
