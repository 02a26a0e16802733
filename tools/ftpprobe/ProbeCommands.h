// The remote commands of ftpprobe's session mode: ls, mkdir, ensure, rm and
// rename, each one request (rm may list parent folders first).
#pragma once

class CProbeTable;

void RegisterRemoteCommands(CProbeTable& table);
