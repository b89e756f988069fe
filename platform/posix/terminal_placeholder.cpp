// Replaced by the POSIX file layer.
