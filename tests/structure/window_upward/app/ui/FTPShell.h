// The shell's header that a pane must not include.
#pragma once
