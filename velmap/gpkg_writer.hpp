#pragma once
// The network as an OGC GeoPackage (version 1.3): a layer `stations` of
// points, each at the centre of its locator's square, and a layer `links` of
// multi-lines, each one line between its two stations (two that meet at the
// antimeridian where the shorter way crosses it), both in WGS 84, with the
// fields of geo_features.hpp typed as text, integer or real (the layer names
// what the field `feature` would tell), each with the spatial index of the
// R-tree extension. A station that is not placed, and a link to one, is a
// row whose geometry is null.
#include "network_model.hpp"
#include "picture_sink.hpp"

// SQLite writes the file straight into `fd`, an empty regular file open for
// reading and writing that nothing else writes meanwhile, page by page at
// its offsets (see sqlite_descriptor.hpp): the run holds no more of it than
// SQLite's page cache, and the file grows as the file system allows. Nothing
// syncs it: that is for the caller, once it is complete. False when SQLite
// fails, with errno telling why: the error of the failed system call on `fd`
// (ENOSPC for a full disk), ENOMEM when memory runs out, 0 for anything else.
bool WriteGeoPackage(const NetworkModel& network, int fd);

// The same file for one that takes bytes only in order (a pipe, standard
// output at its place): SQLite builds it whole in memory, where no kill can
// leave a part of it behind, and only then are its bytes handed to `sink`, a
// piece at a time. False when SQLite fails, with nothing handed on and errno
// telling why: ENOMEM when memory runs out, EFBIG when the file would outgrow
// the 2 GiB block that holds it, 0 for anything else.
bool WriteGeoPackageInOrder(const NetworkModel& network, const PictureSink& sink);
