// Build-time converter: turns the binned coastline and border files of the Debian
// package gmt-gshhg-low into the compact outline that the server map draws.
//
// Input: netCDF files whose points are stored per 10-degree bin as unsigned 16-bit
// offsets from the bin's south-west corner, grouped into segments. Output (little
// endian): "OVLWORLD", uint32 version 1, uint32 line count, then per line a uint8 kind
// (1 coast, 2 lake shore, 3 national border), a uint32 point count and the points as
// int16 longitude and latitude in hundredths of a degree (longitude -180..180).
#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct NcFile
{
    int id = -1;
    std::string path;
    explicit NcFile(const char *p) : path(p)
    {
        if (nc_open(p, NC_NOWRITE, &id) != NC_NOERR) {
            std::fprintf(stderr, "world_outline: cannot open %s\n", p);
            std::exit(1);
        }
    }
    ~NcFile() { nc_close(id); }

    int var(const char *name) const
    {
        int v = -1;
        if (nc_inq_varid(id, name, &v) != NC_NOERR) {
            std::fprintf(stderr, "world_outline: %s has no variable %s\n", path.c_str(), name);
            std::exit(1);
        }
        return v;
    }
    size_t length(const char *name) const
    {
        int v = var(name), dims[NC_MAX_VAR_DIMS], nd = 0;
        nc_inq_varndims(id, v, &nd);
        nc_inq_vardimid(id, v, dims);
        size_t n = 1;
        for (int i = 0; i < nd; ++i) {
            size_t len = 0;
            nc_inq_dimlen(id, dims[i], &len);
            n *= len;
        }
        return n;
    }
    std::vector<int> ints(const char *name) const
    {
        std::vector<int> out(length(name));
        if (nc_get_var_int(id, var(name), out.data()) != NC_NOERR)
            std::exit(1);
        return out;
    }
    std::vector<short> shorts(const char *name) const
    {
        std::vector<short> out(length(name));
        if (nc_get_var_short(id, var(name), out.data()) != NC_NOERR)
            std::exit(1);
        return out;
    }
};

struct Line
{
    uint8_t kind;
    std::vector<int16_t> xy;
};

// Reads the segments of one binned file: coasts and lake shores (levels 1 and 2) of
// the coastline file, national borders (level 1) of the border file.
void readBinned(const NcFile &f, bool borders, std::vector<Line> &lines)
{
    const int binMinutes = f.ints("Bin_size_in_minutes").at(0);
    const int binsX = f.ints("N_bins_in_360_longitude_range").at(0);
    const double binDeg = binMinutes / 60.0;
    const auto firstSeg = f.ints("Id_of_first_segment_in_a_bin");
    const auto segsInBin = f.shorts("N_segments_in_a_bin");
    const auto firstPoint = f.ints("Id_of_first_point_in_a_segment");
    const auto dx = f.shorts("Relative_longitude_from_SW_corner_of_bin");
    const auto dy = f.shorts("Relative_latitude_from_SW_corner_of_bin");
    std::vector<int> count(firstPoint.size()), level(firstPoint.size());
    if (borders) {
        const auto n = f.shorts("N_points_for_a_segment");
        const auto l = f.shorts("Hierarchial_level_of_a_segment");
        for (size_t s = 0; s < n.size(); ++s) {
            count[s] = static_cast<unsigned short>(n[s]);
            level[s] = l[s];
        }
    } else {
        const auto info = f.ints("Embedded_npts_levels_exit_entry_for_a_segment");
        for (size_t s = 0; s < info.size(); ++s) {
            count[s] = info[s] >> 9;
            level[s] = (info[s] >> 6) & 7;
        }
    }
    for (size_t b = 0; b < firstSeg.size(); ++b) {
        const double latSW = 90.0 - (double(b / size_t(binsX)) + 1) * binDeg;
        double lonSW = double(b % size_t(binsX)) * binDeg;
        if (lonSW >= 180.0)
            lonSW -= 360.0;
        for (int s = firstSeg[b]; s < firstSeg[b] + segsInBin[b]; ++s) {
            uint8_t kind = 0;
            if (borders)
                kind = level[size_t(s)] == 1 ? 3 : 0;
            else
                kind = level[size_t(s)] == 1 ? 1 : level[size_t(s)] == 2 ? 2 : 0;
            if (!kind || count[size_t(s)] < 2)
                continue;
            Line line{kind, {}};
            for (int p = firstPoint[size_t(s)]; p < firstPoint[size_t(s)] + count[size_t(s)]; ++p) {
                const double lon = lonSW + static_cast<unsigned short>(dx[size_t(p)]) * binDeg / 65535.0;
                const double lat = latSW + static_cast<unsigned short>(dy[size_t(p)]) * binDeg / 65535.0;
                line.xy.push_back(int16_t(std::lround(lon * 100)));
                line.xy.push_back(int16_t(std::lround(lat * 100)));
            }
            lines.push_back(std::move(line));
        }
    }
}

void put32(std::FILE *out, uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: world_outline COAST.nc BORDER.nc OUT\n");
        return 2;
    }
    std::vector<Line> lines;
    readBinned(NcFile(argv[1]), false, lines);
    readBinned(NcFile(argv[2]), true, lines);
    std::FILE *out = std::fopen(argv[3], "wb");
    if (!out)
        return 1;
    std::fwrite("OVLWORLD", 1, 8, out);
    put32(out, 1);
    put32(out, uint32_t(lines.size()));
    for (const Line &l : lines) {
        std::fputc(l.kind, out);
        put32(out, uint32_t(l.xy.size() / 2));
        for (int16_t v : l.xy) {
            const unsigned char b[2] = {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)};
            std::fwrite(b, 1, 2, out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
