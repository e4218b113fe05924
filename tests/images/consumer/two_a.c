/* One of two files of a program that include the same picture's header: the sum of its bytes, as this file sees
   them. The header's array is each file's own, so the program links. */
#include "logo.h"

unsigned long logo_sum_a(void) {
    const unsigned char* bytes = (const unsigned char*)logo;
    unsigned long sum = 0;
    for (unsigned long i = 0; i < LOGO_SIZE; ++i) {
        sum += bytes[i];
    }
    return sum;
}
