// Keeps the core library non-empty until the shell's sources arrive.
