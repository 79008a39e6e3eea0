/*
 * Joins the walk over the font's reads and the working out of its costs into one verdict; a font
 * that fails the walk is never costed.
 */
#include "font_file.h"

#include "font_reads.h"

FontCheck check_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes)
{
    FontCheck check;
    const FontReads font = read_font(bytes, ranges);
    if (!font.inside)
        return check;
    FontCosts costs = font_costs(font, sizes);
    check.readable = costs.shapes_fit;
    // font_costs leaves within_budgets true when it stops at a shape that does not fit, so
    // shapes_fit is tested here too.
    check.within_budgets = costs.shapes_fit && costs.within_budgets && bytes.size() <= file_bytes_budget();
    check.sizes = std::move(costs.sizes);
    return check;
}

bool is_usable_font(const std::string& bytes, const ImWchar* ranges, const std::vector<float>& sizes)
{
    const FontCheck check = check_font(bytes, ranges, sizes);
    return check.readable && check.within_budgets;
}
