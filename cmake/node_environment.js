// Run before main() of a program built for Node.js: the program's environment is the
// process's own, as it is for a native program (emscripten gives a fixed, made-up one
// otherwise), so that variables such as GTEST_SHARD_INDEX reach it. emscripten takes every
// standard stream for a terminal; where the output is none, TERM says so, so that a program
// that colours what it writes to a terminal (GoogleTest) writes plain text to a file or pipe.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (typeof ENV !== 'undefined') {
    Object.assign(ENV, process.env);
    // Asked of the descriptor, not of process.stdout: making that stream would switch a pipe
    // to non-blocking writes, and a long output would then fail when the reader lags.
    if (!require('tty').isatty(1)) {
      ENV['TERM'] = 'dumb';
    }
  }
});
