#!/usr/bin/python3
"""A file system that stops answering, as a network share or a FUSE mount does when its server
goes away: every look at a name in it (lookup, getattr, open) waits while the flag file exists,
and answers once it is removed. It holds the files named on the command line, each a few bytes.

    stalling_fs.py MOUNTPOINT FLAG NAME...

Runs in the foreground until unmounted."""
import errno
import os
import stat
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for it
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class StallingFs(Operations):
    def __init__(self, flag, names):
        self.flag = flag
        self.names = set(names)

    def wait_while_stalled(self):
        while os.path.exists(self.flag):
            time.sleep(0.01)

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_atime=now, st_mtime=now, st_ctime=now)
        self.wait_while_stalled()
        if path[1:] in self.names:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=4, st_atime=now, st_mtime=now, st_ctime=now)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self.wait_while_stalled()
        return [".", ".."] + sorted(self.names)

    def open(self, path, flags):
        self.wait_while_stalled()
        if path[1:] not in self.names:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        return b"data"[offset:offset + size]


if __name__ == "__main__":
    mountpoint, flag, *names = sys.argv[1:]
    FUSE(StallingFs(flag, names), mountpoint, foreground=True, nothreads=False, attr_timeout=0, entry_timeout=0,
         negative_timeout=0)
