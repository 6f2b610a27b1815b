/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* peak PROGRAM < INPUT: runs PROGRAM and prints its peak resident memory in
   kilobytes on standard error. Linux counts a process's peak across exec, so
   the forked child must be small before it execs: this program is, where a Python parent is
   tens of megabytes. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: peak PROGRAM [ARG...]\n");
        return 2;
    }
    pid_t child = fork();
    if (child == 0) {
        /* The program's messages (batch mode's bad lines) are no part of
           what is measured. */
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 2);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status;
    struct rusage usage;
    if (child < 0 || wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        fprintf(stderr, "peak: %s failed\n", argv[1]);
        return 1;
    }
    fprintf(stderr, "%ld\n", usage.ru_maxrss);
    return 0;
}
