#pragma once
// The file actions of every program this one starts on POSIX: the child keeps its standard input, output
// and error and nothing else. Without it a child inherits every descriptor open at that moment, the
// database engine's own among them, with the locks the engine holds on its files: a database this
// process closes and opens again while the child runs (or a file of the same name written meanwhile)
// would be refused as "already opened".

#ifndef _WIN32
#include <spawn.h>

namespace platform {

class SpawnActions {
public:
    SpawnActions() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

} // namespace platform
#endif
