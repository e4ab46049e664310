#pragma once
// The table the points of sale read to suggest items when selling, TR_CXG: pairs of grade
// items (the item sold, an item to suggest). It is rebuilt whole from the view TV_CXG, which
// expands every rule of ZV_CXG (those the product register keeps for one product and the
// general ones of "Sugerir ao Vender") into such pairs. Both windows' "&Sugere" run this one
// routine.
class TZConnection;

// Deletes TR_CXG and fills it again from TV_CXG in one transaction (opened here unless the
// connection is in one already; the session's connection when null); returns the pairs
// written. A failure rolls back what this opened, leaving TR_CXG as it was, and reaches
// the caller.
int GeraTabelaSugestoesVenda(TZConnection* conexao);
