/*
 * Holds the process-wide brand values, which start unset; reset() clears them again.
 */
#include "brand.h"

std::optional<QString> Brand::nome;
std::optional<QString> Brand::suporte;
int Brand::versao = 0;

void Brand::reset() {
    nome.reset();
    suporte.reset();
    versao = 0;
}
