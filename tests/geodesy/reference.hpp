// Reads the reference tables under tests/geodesy/data: lines of numbers (and words), "#" comments,
// and "tolerance NAME VALUE" lines that carry the tolerances beside the values.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace geodesytest {

struct ReferenceTable {
    std::map<std::string, double> tolerance;
    std::vector<std::vector<std::string>> rows;
    double tol(const std::string& name) const {
        auto it = tolerance.find(name);
        return it == tolerance.end() ? -1 : it->second;
    }
};

inline std::string dataPath(const std::string& file) {
    const char* root = std::getenv("ZED_TEST_DATA");
    return std::string(root ? root : "tests") + "/geodesy/data/" + file;
}

inline ReferenceTable readReference(const std::string& file) {
    ReferenceTable table;
    std::ifstream in(dataPath(file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string w;
        while (words >> w)
            row.push_back(w);
        if (row.empty()) continue;
        if (row[0] == "tolerance" && row.size() == 3)
            table.tolerance[row[1]] = std::stod(row[2]);
        else
            table.rows.push_back(row);
    }
    return table;
}

inline double num(const std::string& s) {
    return std::stod(s);
}

} // namespace geodesytest
