// stb_truetype's sort of a glyph's edges by their tops, written out step for
// step (the reader's own is private to it) so that its comparisons can be
// counted: a quicksort that takes the median of three as its pivot, down to
// runs of 12, then an insertion sort over everything. Such a quicksort can
// be driven to n² comparisons by the order its items come in.
#pragma once

#include <utility>

// order.less(a, b) compares two items; order.stopped() ends the sort early.
template <typename T, typename Order>
void quicksort_like_edges(T* p, int n, Order& order)
{
    while (n > 12 && !order.stopped()) {
        const int m = n >> 1;
        const bool c01 = order.less(p[0], p[m]), c12 = order.less(p[m], p[n - 1]);
        if (c01 != c12) {
            const bool c = order.less(p[0], p[n - 1]);
            std::swap(p[c == c12 ? 0 : n - 1], p[m]);
        }
        std::swap(p[0], p[m]);
        int i = 1, j = n - 1;
        for (;;) {
            while (i < n && order.less(p[i], p[0]))
                ++i;
            while (j > 0 && order.less(p[0], p[j]))
                --j;
            if (i >= j)
                break;
            std::swap(p[i], p[j]);
            ++i;
            --j;
        }
        // The smaller side by recursion, the larger in this loop.
        if (j < n - i) {
            quicksort_like_edges(p, j, order);
            p += i;
            n -= i;
        } else {
            quicksort_like_edges(p + i, n - i, order);
            n = j;
        }
    }
}

template <typename T, typename Order>
void sort_like_edges(T* p, int n, Order& order)
{
    quicksort_like_edges(p, n, order);
    for (int i = 1; i < n && !order.stopped(); ++i) {
        T item = p[i];
        int j = i;
        for (; j > 0 && order.less(item, p[j - 1]); --j)
            p[j] = p[j - 1];
        p[j] = item;
    }
}
