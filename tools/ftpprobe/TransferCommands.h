// The transfer commands of ftpprobe's session mode: get (download), put
// (upload), cp (within the site) and xcp (to a second site), each one
// CopyItems request of files and folders, with --move, the transfer type
// (--type, --ext) and the answer to the overwrite question (--answer).
#pragma once

class CProbeTable;

void RegisterTransferCommands(CProbeTable& table);
